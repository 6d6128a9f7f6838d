#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_control.h"
#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/context.h"

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  sstkez::RunLog log;
  sstkez::SleepPauser pauser;
  sstkez::db::Session session(log, pauser);
  // A diagnostic setting: "1" turns every fast path off, so that each row
  // runs the one-by-one statements (the files stay the same, only slower).
  const char* reference = std::getenv("SSTKEZ_REFERENCE_MODE");
  session.connection().SetReference(reference != nullptr && std::string_view(reference) == "1");
  sstkez::ExportContext ctx(log, session);
  return sstkez::RunControl(args, ctx, pauser, sstkez::DefaultDispatch(), std::cout);
}
