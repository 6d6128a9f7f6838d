#include <charconv>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_control.h"
#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/context.h"

namespace {

// A diagnostic setting that holds a whole number from `min` to `max` into
// `value`; any other value leaves `value` as it is.
void ReadNumberSetting(const char* name, int min, int max, int& value) {
  const char* setting = std::getenv(name);
  if (setting == nullptr) return;
  int number = 0;
  const std::string_view text(setting);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size() && number >= min && number <= max) {
    value = number;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  sstkez::RunLog log;
  // No exception leaves the tool: a failure it did not foresee still ends
  // the run with 99 and its reason (on standard error when no log is set).
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    sstkez::SleepPauser pauser;
    sstkez::db::Session session(log, pauser);
    // A diagnostic setting: "1" turns every fast path off, so that each row
    // runs the one-by-one statements (the files stay the same, only slower).
    const char* reference = std::getenv("SSTKEZ_REFERENCE_MODE");
    session.connection().SetReference(reference != nullptr && std::string_view(reference) == "1");
    // Seconds a statement waits for a lock another session holds.
    int seconds = sstkez::db::kDefaultLockTimeout;
    ReadNumberSetting("SSTKEZ_LOCK_TIMEOUT", 0, std::numeric_limits<int>::max(), seconds);
    session.connection().SetLockTimeout(seconds);
    sstkez::ExportContext ctx(log, session);
    // Connections that run the rows' own lookups where the dialect sends them
    // one by one (1: the session's own).
    ReadNumberSetting("SSTKEZ_LOOKUP_CONNECTIONS", 1, sstkez::kMaxLookupConnections,
                      ctx.lookupConnections);
    return sstkez::RunControl(args, ctx, pauser, sstkez::DefaultDispatch(), std::cout);
  } catch (const std::exception& e) {
    log.WriteLog(std::string("Abbruch: ") + e.what());
  } catch (...) {
    log.WriteLog("Abbruch: unbekannter Fehler");
  }
  return sstkez::kExitFailed;
}
