/*
 * Checks an installation in the order a run would need it and prints a report in German: key and
 * configuration entries, connection, product version, tenants, then a trial run of the file types
 * into a temporary folder. A failed connection or a missing temporary folder ends the check at
 * once; other failures only clear `ready`, so that one report shows as many findings as possible.
 * Messages collects the run log during each step, and its lines are printed only where a step
 * failed.
 */
#include "app/ini_check.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "base/ini_file.h"
#include "base/text.h"
#include "db/session.h"
#include "export/frame.h"
#include "files/file_types.h"

namespace sstkez {

namespace {

namespace fs = std::filesystem;

const char* EngineName(db::Engine engine) {
  switch (engine) {
    case db::Engine::kSqlite:
      return "SQLite";
    case db::Engine::kPostgresql:
      return "PostgreSQL";
    case db::Engine::kOracle:
      return "Oracle";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when an engine is added.
  return "?";
}

// A value decrypted under a wrong key is bytes no one types; service names
// and user names are plain ASCII.
bool Readable(const std::string& value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // A blank passes; control characters, 0x7F and bytes from 0x80 on, such as umlauts, do not.
    if (u < 0x20 || u >= 0x7F) return false;
  }
  return true;
}

// The messages logged during one step, without the lines every file has
// (its opening, tenant and final lines), which name the temporary file.
class Messages {
 public:
  explicit Messages(RunLog& log) : log_(log) {
    // The observer holds `this`, so the object must stay where it is, which the deleted copy
    // operations ensure.
    log_.SetObserver([this](std::string_view message) { lines_.emplace_back(message); });
  }
  // Detaches the observer, because the log outlives this object and would otherwise call into it.
  ~Messages() { log_.SetObserver(nullptr); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  void Clear() { lines_.clear(); }
  void Print(std::ostream& out, const std::string& scratch) const {
    for (const std::string& line : lines_) {
      // The test for an empty text is needed: find("") succeeds on every line and would suppress
      // them all.
      if (!scratch.empty() && line.find(scratch) != std::string::npos) continue;
      if (line.starts_with("Schema:")) continue;
      out << "    " << line << "\n";
    }
  }

 private:
  RunLog& log_;
  std::vector<std::string> lines_;
};

// A new folder of its own under `parent`.
std::optional<fs::path> MakeScratch(const fs::path& parent) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path dir = parent / Format("sstkez-check-%08x", random());
    std::error_code error;
    // create_directory returns false for a folder that already exists, so one belonging to
    // somebody else is never taken over and later removed. An existing name and an error both lead
    // to a new name; after 100 tries, for instance under a parent without write access, there is
    // no result.
    if (fs::create_directory(dir, error)) return dir;
  }
  return std::nullopt;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  // The steady clock does not jump when the system time is set.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Returns 0 when everything is ready and 99 otherwise. It changes the output path, the product
// version and, for types without a tenant loop, the current tenant in `ctx`.
int CheckInstallation(ExportContext& ctx, const fs::path& scratchParent, std::ostream& out) {
  db::Session& session = ctx.session;
  Messages messages(ctx.log);
  bool ready = true;

  // The configuration file, as the session reads it.
  const std::string iniPath = HostPath(kIniPath);
  out << "Konfigurationsdatei " << iniPath << "\n";
  // Determines only the name shown in the report; an empty variable counts as not set. The key
  // itself comes from ReadIniCipherKey.
  const char* keyFrom = std::getenv(kCipherKeyEnv) != nullptr && *std::getenv(kCipherKeyEnv) != '\0'
                            ? kCipherKeyEnv
                            : kCipherKeyFileEnv;
  const std::optional<std::string> key = ReadIniCipherKey();
  if (key) {
    out << "  Schluessel: aus " << keyFrom << "\n";
  } else {
    out << Format("  Schluessel: fehlt (%s oder %s nicht gesetzt)\n", kCipherKeyEnv,
                  kCipherKeyFileEnv);
    ready = false;
  }
  BlowfishSchedule schedule{};
  // Without a key the && stops before *key is read. Only a definite kWrong counts here; in other
  // cases Readable gives a hint below.
  const bool wrongKey = key && CheckIniCipherKey(iniPath, *key, schedule) == KeyCheck::kWrong;
  for (const char* name : {"NET8", "LOGIN", "PASS"}) {
    const IniEntry entry = ReadIniEntry("", name, 0, iniPath, key.value_or(""), schedule);
    std::string shown;
    // A missing entry is reported but does not clear `ready`.
    if (!entry.matched || entry.value.empty()) {
      shown = "fehlt";
    } else if (wrongKey) {
      shown = "nicht lesbar (falscher Schluessel)";
    } else if (std::string_view(name) == "PASS") {
      // Only the presence of the password is shown. The branch comes before Readable, so a
      // password with an umlaut is not called unreadable.
      shown = "vorhanden";
    } else if (!Readable(entry.value)) {
      // Shown as a hint only: the connection decides.
      shown = "nicht lesbar (falscher Schluessel?)";
    } else {
      shown = std::string_view(name) == "NET8" ? MaskSecrets(entry.value) : entry.value;
    }
    out << "  " << name << ": " << shown << "\n";
  }

  // The connection, as the tool makes it.
  messages.Clear();
  auto start = std::chrono::steady_clock::now();
  const db::Status connected = session.OpenDbSession();
  // Asked before the result of the open is looked at, so the report names the driver setting even
  // when the connection failed.
  if (db::IsOracleService(session.settings().service)) {
    const char* driver = std::getenv(db::kOracleOdbcDriverSetting);
    out << "  " << db::kOracleOdbcDriverSetting << ": "
        << (driver != nullptr && *driver != '\0' ? driver : "fehlt") << "\n";
  }
  if (!connected.ok()) {
    out << Format("Verbindung: fehlgeschlagen (%.2f s)\n", SecondsSince(start));
    messages.Print(out, "");
    out << "Ergebnis: nicht bereit\n";
    return 99;
  }
  out << Format("Verbindung: bereit, %s (%.2f s)\n",
                EngineName(session.connection().dialect().engine()), SecondsSince(start));

  double version = 0;
  messages.Clear();
  const db::Status versionStatus =
      session.SQLReadProductVersion(db::kProductVersionPattern, version);
  // No row is not an error: the version is printed as the call left it, starting from 0.
  if (versionStatus.ok() || versionStatus.code() == db::kNoData) {
    out << Format("Produktversion: %g\n", version);
  } else {
    out << Format("Produktversion: Fehler %ld\n", versionStatus.code());
    messages.Print(out, "");
    ready = false;
  }
  // Has to be set before the trial runs, which receive this context.
  ctx.productVersion = version;

  // The tenants of the tenant loop.
  std::vector<TenantRow> tenants;
  {
    // The block ends the cursor's life before the file types use the same session.
    db::Query cursor;
    db::Status status = db::OpenQuery(ctx.db(), cursor, TenantCursorSql(),
                                      {db::Text(30), db::Text(50), db::Text(30), db::Text(5)}, {},
                                      db::Mode::kBuffered);
    db::Row row;
    // A failed open skips the loop and reaches the same test as a failed read; kNoData is the
    // normal end.
    while (status.ok() && (status = cursor.Next(row)).ok()) {
      tenants.push_back({row[0].text, row[1].text, row[2].text, row[3].text});
    }
    // After an error the tenants read so far stay in the list and are still tried below.
    if (status.code() != db::kNoData) {
      out << Format("Mandanten: Fehler %ld", status.code());
      if (!status.message().empty()) out << " (" << status.message() << ")";
      out << "\n";
      ready = false;
    } else {
      out << "Mandanten: " << tenants.size() << "\n";
      for (const TenantRow& t : tenants) {
        out << "  Schema " << t.schema << ", Lizenz " << t.licence << ", Mandant " << t.number
            << "\n";
      }
    }
  }

  // Every file type into a temporary file of its own.
  const std::optional<fs::path> scratch = MakeScratch(scratchParent);
  if (!scratch) {
    out << "Dateitypen: kein temporaerer Ordner unter " << scratchParent.string() << "\n";
    out << "Ergebnis: nicht bereit\n";
    return 99;
  }
  const std::string scratchText = scratch->string();
  std::size_t tried = 0;
  std::size_t failed = 0;
  for (const FileType* type : FileTypes()) {
    const auto typeStart = std::chrono::steady_clock::now();
    // A null tenant stands for a type that is written once, without the tenant loop.
    const auto attempt = [&](const TenantRow* tenant) {
      const std::string label =
          tenant == nullptr
              ? std::string(type->code)
              : Format("%s %s/%s", type->code, tenant->schema.c_str(), tenant->number.c_str());
      ctx.outputPath = (*scratch / (std::string(type->code) + ".imp")).string();
      messages.Clear();
      start = std::chrono::steady_clock::now();
      const Result result =
          tenant == nullptr ? WriteFile(ctx, *type) : WriteTenantFile(ctx, *type, *tenant);
      const double seconds = SecondsSince(start);
      std::error_code ignored;
      // All tenants of a type share one file name, so the file is removed before the next attempt.
      fs::remove(ctx.outputPath, ignored);
      ++tried;
      if (result == Result::kDone) {
        out << Format("  %-16s bereit (%.2f s)\n", label.c_str(), seconds);
      } else {
        ++failed;
        out << Format("  %-16s nicht bereit (%.2f s)\n", label.c_str(), seconds);
        messages.Print(out, scratchText);
      }
    };
    if (!type->tenantLoop) {
      // As in a run of a type of the system schema.
      ctx.current = TenantRow{};
      (void)session.dbSetSchema("QVSYSTEM");
      attempt(nullptr);
      continue;
    }
    // Without tenants nothing is tried here, and the type counts neither as ready nor as failed.
    for (const TenantRow& tenant : tenants) attempt(&tenant);
    out << Format("  %-16s zusammen %.2f s\n", type->code, SecondsSince(typeStart));
  }
  std::error_code ignored;
  fs::remove_all(*scratch, ignored);

  if (failed > 0) ready = false;
  // Counts attempts, not types: 30 attempts with 2 failures are printed as "28 von 30".
  out << Format("Dateitypen: %zu von %zu bereit\n", tried - failed, tried);
  out << (ready ? "Ergebnis: bereit\n" : "Ergebnis: nicht bereit\n");
  return ready ? 0 : 99;
}

}  // namespace sstkez
