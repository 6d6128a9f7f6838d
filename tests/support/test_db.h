// Throwaway test installations on SQLite and PostgreSQL, and a harness that
// runs writers in-process against them.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/context.h"
#include "export/frame.h"

namespace sstkez::testing {

// The ODBC kinds reach the same engines through their ODBC drivers.
enum class EngineKind { kSqlite, kPostgres, kOdbcSqlite, kOdbcPostgres };
const char* EngineName(EngineKind kind);
// Names the engine in test output.
inline void PrintTo(EngineKind kind, std::ostream* os) { *os << EngineName(kind); }
// The engine whose SQL the kind's connection speaks.
db::Engine SqlEngine(EngineKind kind);

// Engines the db tests run on: SQLite always, PostgreSQL when SSTKEZ_TEST_PG
// holds a libpq connection string; over ODBC when SSTKEZ_TEST_ODBC_SQLITE
// and SSTKEZ_TEST_ODBC_PG (with SSTKEZ_TEST_PG) hold the start of an ODBC
// connection string ("Driver=SQLite3", "DSN=..."): the test script sets them.
std::vector<EngineKind> TestEngines();

// A temporary folder, removed at the end unless SSTKEZ_KEEP_TEST_DB is set.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Replaces date placeholders with literal dates of the host's local clock:
// {TODAY}, {TODAY+N}, {TODAY-N} give 'YYYY-MM-DD', and with a time of day
// ({TODAY-1 23:59:59}) 'YYYY-MM-DD HH:MM:SS'; {NOW} gives
// 'YYYY-MM-DD HH:MM:SS'; {YEAR}, {YEAR+N}, {YEAR-N} give the four-digit year
// (without quotes); {MONTHSTART-N} gives the first day of the month N months
// back, also with a time of day ({MONTHSTART-15 23:59:59}).
std::string ExpandDates(const std::string& sql);

// One installation: the system schema QVSYSTEM with the fixture tables and
// the lookup indexes installations have, plus tenant schemas (alike) on
// request.
class TestDatabase {
 public:
  // The installation for `kind`, with tables of tests/fixtures/ddl_system.sql.
  static std::unique_ptr<TestDatabase> Create(EngineKind kind);
  virtual ~TestDatabase() = default;

  EngineKind kind() const { return kind_; }
  // The "NET8" value that reaches this installation.
  virtual std::string service() const = 0;

  // Runs a script (several statements) with `schema` current, after
  // ExpandDates. Fails the test on error.
  virtual void Exec(const std::string& schema, const std::string& sql) = 0;

  // Creates a tenant schema with the tables of tests/fixtures/ddl_tenant.sql.
  virtual void CreateTenantSchema(const std::string& schema) = 0;

  // Runs a statement over a second connection (e.g. to end the tool's
  // connection on PostgreSQL).
  virtual void Admin(const std::string& sql) = 0;

  // Holds a lock that every other session's read of QVSYSTEM's `table`
  // waits for (PostgreSQL: ACCESS EXCLUSIVE in an open transaction; SQLite:
  // an exclusive transaction on the file), until ReleaseLock.
  virtual void HoldLock(const std::string& table) = 0;
  virtual void ReleaseLock() = 0;

 protected:
  explicit TestDatabase(EngineKind kind) : kind_(kind) {}
  EngineKind kind_;
};

std::string ReadFixture(const std::string& name);

// Records pauses instead of sleeping.
class RecordingPauser : public Pauser {
 public:
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  std::vector<int> pauses;
};

// A session whose settings come from the test, not from a configuration
// file: OpenDbSession connects with them.
class TestSession : public db::Session {
 public:
  using db::Session::Session;
  db::Status OpenDbSession() override;
};

// A connected session and export context on a test installation, an output
// folder and the log messages of the run.
class Harness {
 public:
  explicit Harness(TestDatabase& db);

  RunLog log;
  RecordingPauser pauser;
  TestSession session;
  ExportContext ctx;
  TempDir out;
  std::vector<std::string> messages;
  // The records of the last full file that failed, which is not put in
  // place (ExportContext::beforeDiscard).
  std::string discarded;

  // Sets the output path to `name` in the output folder and returns it.
  std::string Output(const std::string& name);
  // Whole content of a file ("" when missing).
  static std::string ReadFile(const std::string& path);
  // True when some message equals `text`.
  bool Logged(const std::string& text) const;
  // True when some message equals `text` and the next one carries the
  // engine's own text ("Datenbankmeldung: ...").
  bool LoggedWithEngineText(const std::string& text) const;
  std::string AllMessages() const;
};

}  // namespace sstkez::testing
