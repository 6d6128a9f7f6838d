/*
 * Provides throwaway databases for tests and a harness that opens a program session on one of them
 * and records its log. TestDatabase::Create picks a SQLite or PostgreSQL back end, whose
 * constructor already builds QVSYSTEM from the fixture files; tenant schemas are added on request.
 * Scripts pass through Exec, which replaces the date placeholders before the engine sees them. A
 * Harness takes the service text of such a database and connects in its constructor, so the
 * database has to exist first.
 */
#include "support/test_db.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "base/text.h"
#include "support/paths.h"

namespace sstkez::testing {

const char* EngineName(EngineKind kind) {
  switch (kind) {
    case EngineKind::kSqlite:
      return "SQLite";
    case EngineKind::kPostgres:
      return "PostgreSQL";
    case EngineKind::kOdbcSqlite:
      return "OdbcSQLite";
    case EngineKind::kOdbcPostgres:
      // Leaves the switch for the shared return below, so the function returns a value on every
      // path.
      break;
  }
  return "OdbcPostgreSQL";
}

db::Engine SqlEngine(EngineKind kind) {
  return kind == EngineKind::kSqlite || kind == EngineKind::kOdbcSqlite ? db::Engine::kSqlite
                                                                        : db::Engine::kPostgresql;
}

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<EngineKind> TestEngines() {
  std::vector<EngineKind> kinds{EngineKind::kSqlite};
  const bool pg = !Setting("SSTKEZ_TEST_PG").empty();
  if (pg) kinds.push_back(EngineKind::kPostgres);
  if (!Setting("SSTKEZ_TEST_ODBC_SQLITE").empty()) kinds.push_back(EngineKind::kOdbcSqlite);
  // Needs both settings: the ODBC variant runs on PostgresDatabase too, which creates its database
  // through SSTKEZ_TEST_PG.
  if (pg && !Setting("SSTKEZ_TEST_ODBC_PG").empty()) kinds.push_back(EngineKind::kOdbcPostgres);
  return kinds;
}

namespace {

bool KeepTestData() {
  const char* keep = std::getenv("SSTKEZ_KEEP_TEST_DB");
  return keep != nullptr && *keep != '\0';
}

// Process id and counter separate test processes and calls within one; the random part helps when
// a process id comes round again while kept data still exists. The text, such as st_4711_0_52310,
// holds only lower-case letters, digits and underscores, so it works unquoted as a PostgreSQL name
// and as a directory name.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  return Format("st_%d_%d_%u", static_cast<int>(getpid()), counter++, rd() % 100000);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string DateText(std::tm t, int dayOffset) {
  t.tm_mday += dayOffset;
  t.tm_hour = 12;  // safe against DST shifts
  // mktime carries overflowing days into month and year: 31 January with offset 1 becomes day 32
  // and comes out as 1 February.
  std::mktime(&t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

}  // namespace

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / UniqueName();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  if (KeepTestData()) return;
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Copies the text between placeholders unchanged and puts a value in place of each match. The
// offset counts days for TODAY, years for YEAR and months for MONTHSTART; NOW ignores it. Dates
// come out in quotes, YEAR as a bare number. On 10 May 2024, {TODAY-1 08:30:00} gives '2024-05-09
// 08:30:00' and {YEAR+1} gives 2025.
std::string ExpandDates(const std::string& sql) {
  static const std::regex token(R"(\{(TODAY|YEAR|NOW|MONTHSTART)([+-]\d+)?( \d\d:\d\d:\d\d)?\})");
  // Read once per call, so that all placeholders of one script agree even when midnight passes
  // meanwhile.
  const std::tm now = LocalNow();
  std::string out;
  auto begin = std::sregex_iterator(sql.begin(), sql.end(), token);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.append(sql, last, static_cast<std::size_t>(m.position()) - last);
    const int n = m[2].matched ? std::stoi(m[2].str()) : 0;
    const std::string what = m[1].str();
    if (m[3].matched && what != "TODAY" && what != "MONTHSTART")
      ADD_FAILURE() << "a time of day only after TODAY or MONTHSTART: " << m.str();
    if (what == "TODAY") {
      out += "'" + DateText(now, n) + m[3].str() + "'";
    } else if (what == "YEAR") {
      out += std::to_string(now.tm_year + 1900 + n);
    } else if (what == "NOW") {
      char buf[32];
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &now);
      out += std::string("'") + buf + "'";
    } else {  // MONTHSTART-N: first day of the month N months back
      std::tm t = now;
      // The day must be 1 before mktime runs: 31 March less one month would otherwise be 31
      // February and roll back into March. A negative month is fine, January less one gives
      // December of the year before.
      t.tm_mday = 1;
      t.tm_mon += n;
      t.tm_hour = 12;
      std::mktime(&t);
      char buf[16];
      std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
      out += std::string("'") + buf + m[3].str() + "'";
    }
    last = static_cast<std::size_t>(m.position() + m.length());
  }
  out.append(sql, last, std::string::npos);
  return out;
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(FixtureDir() + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

class SqliteDatabase : public TestDatabase {
 public:
  explicit SqliteDatabase(EngineKind kind) : TestDatabase(kind) {
    Exec("QVSYSTEM", ReadFixture("ddl_system.sql") + ReadFixture("indexes_system.sql"));
  }
  std::string service() const override {
    if (kind_ == EngineKind::kOdbcSqlite) {
      return "odbc:" + Setting("SSTKEZ_TEST_ODBC_SQLITE") +
             ";Database=" + (dir_.path() / "QVSYSTEM.db").string();
    }
    return "sqlite:" + dir_.path().string();
  }

  // Each schema is a file of its own, named in upper case so that any spelling reaches the same
  // one. The connection is closed before the result is asserted, so a failing script leaves no
  // handle open.
  void Exec(const std::string& schema, const std::string& sql) override {
    std::string upper = schema;
    UpperCase(upper);
    const std::string file = (dir_.path() / (upper + ".db")).string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
    char* error = nullptr;
    const int rc = sqlite3_exec(db, ExpandDates(sql).c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
  }

  void CreateTenantSchema(const std::string& schema) override {
    Exec(schema, ReadFixture("ddl_tenant.sql") + ReadFixture("indexes_tenant.sql"));
  }

  void Admin(const std::string& sql) override { Exec("QVSYSTEM", sql); }

  // Runs before dir_ is destroyed, so the lock connection is closed by the time its directory is
  // removed.
  ~SqliteDatabase() override { ReleaseLock(); }

  // SQLite locks the whole database file, so the table does not matter. A lock already held is
  // released first, or its handle would be overwritten.
  void HoldLock(const std::string& /*table*/) override {
    ReleaseLock();
    const std::string file = (dir_.path() / "QVSYSTEM.db").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &lock_), SQLITE_OK) << file;
    ASSERT_EQ(sqlite3_exec(lock_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void ReleaseLock() override {
    if (lock_ == nullptr) return;
    sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock_);
    lock_ = nullptr;
  }

 private:
  TempDir dir_;
  sqlite3* lock_ = nullptr;
};

class PostgresDatabase : public TestDatabase {
 public:
  // SSTKEZ_TEST_PG must be set; TestEngines offers the PostgreSQL kinds only then. CREATE DATABASE
  // cannot run inside a transaction, so it goes alone through Run and not through Exec, which
  // sends several statements at once.
  explicit PostgresDatabase(EngineKind kind) : TestDatabase(kind) {
    base_ = std::getenv("SSTKEZ_TEST_PG");
    name_ = UniqueName();
    Run(base_, "CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'");
    conn_ = PQconnectdb((base_ + " dbname=" + name_).c_str());
    EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
    Exec("public", "CREATE SCHEMA qvsystem");
    Exec("QVSYSTEM", ReadFixture("ddl_system.sql") + ReadFixture("indexes_system.sql"));
  }
  ~PostgresDatabase() override {
    PQfinish(conn_);
    // FORCE ends sessions still connected to the database, which would otherwise make the server
    // refuse the drop.
    if (!KeepTestData()) Run(base_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }

  std::string service() const override {
    // Server, port and user come with the ODBC data source.
    if (kind_ == EngineKind::kOdbcPostgres) {
      return "odbc:" + Setting("SSTKEZ_TEST_ODBC_PG") + ";Database=" + name_;
    }
    // The base names the maintenance database; point it at this one. Kept
    // short: the connect text of user, password and service is limited.
    std::string conninfo = base_;
    const auto pos = conninfo.find("dbname=");
    // From "host=db dbname=postgres user=t" this cuts 15 characters at position 8. When dbname
    // comes last, find returns npos and erase stops at the end of the text, leaving a blank for
    // TrimRight.
    if (pos != std::string::npos) conninfo.erase(pos, conninfo.find(' ', pos) - pos);
    TrimRight(conninfo);
    return "postgresql:" + conninfo + " dbname=" + name_;
  }

  // The unquoted schema name folds to lower case, so QVSYSTEM finds qvsystem. The statements go
  // out in one PQexec, which PostgreSQL runs as one transaction unless the script controls its
  // own: an error then undoes the whole script.
  void Exec(const std::string& schema, const std::string& sql) override {
    Check(conn_, "SET search_path TO " + schema + ";\n" + ExpandDates(sql));
  }

  void CreateTenantSchema(const std::string& schema) override {
    Exec("public", "CREATE SCHEMA " + schema);
    Exec(schema, ReadFixture("ddl_tenant.sql") + ReadFixture("indexes_tenant.sql"));
  }

  // Uses a connection of its own, so the statement stays outside a transaction that HoldLock has
  // open on conn_. Date placeholders are not expanded here.
  void Admin(const std::string& sql) override { Run(base_ + " dbname=" + name_, sql); }

  // The transaction stays open on conn_ after the call, and the lock lasts until ReleaseLock
  // commits. Any Exec in between joins that transaction.
  void HoldLock(const std::string& table) override {
    Exec("QVSYSTEM", "BEGIN; LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE;");
  }
  void ReleaseLock() override { Exec("QVSYSTEM", "COMMIT;"); }

 private:
  static void Check(PGconn* conn, const std::string& sql) {
    PGresult* result = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(result);
    // The message belongs to the result, so it is copied before PQclear.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << message << "\n" << sql;
  }
  static void Run(const std::string& conninfo, const std::string& sql) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    Check(conn, sql);
    PQfinish(conn);
  }

  std::string base_;
  std::string name_;
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<TestDatabase> TestDatabase::Create(EngineKind kind) {
  if (SqlEngine(kind) == db::Engine::kSqlite) return std::make_unique<SqliteDatabase>(kind);
  return std::make_unique<PostgresDatabase>(kind);
}

db::Status TestSession::OpenDbSession() {
  return dbConnect(settings().user, settings().password, settings().service, "QVSYSTEM");
}

Harness::Harness(TestDatabase& db) : session(log, pauser), ctx(log, session) {
  log.SetDebug(false);
  log.SetPaths((out.path() / "sstkez.log").string(), (out.path() / "sstkez.old").string());
  // Set before the session opens, so that messages logged while connecting are recorded too. The
  // callback holds this, so the Harness must stay at its address while the log can call it.
  log.SetObserver([this](std::string_view m) { messages.emplace_back(m); });
  ctx.beforeDiscard = [this](const std::string& temp) { discarded = ReadFile(temp); };
  db::ConnectionSettings settings;
  settings.service = db.service();
  session.set_settings(settings);
  const db::Status status = session.OpenDbSession();
  EXPECT_EQ(status, db::kOk) << status;
}

std::string Harness::Output(const std::string& name) {
  ctx.outputPath = (out.path() / name).string();
  return ctx.outputPath;
}

std::string Harness::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Harness::Logged(const std::string& text) const {
  for (const auto& m : messages) {
    if (m == text) return true;
  }
  return false;
}

// True if some message equals the text and the very next one carries a non-empty engine message.
// The prefix is 18 characters long, so a bare prefix does not count. Writing the bound as i + 1
// keeps an empty list from wrapping below zero.
bool Harness::LoggedWithEngineText(const std::string& text) const {
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
    if (messages[i] == text && messages[i + 1].rfind("Datenbankmeldung: ", 0) == 0 &&
        messages[i + 1].size() > 18) {
      return true;
    }
  }
  return false;
}

std::string Harness::AllMessages() const {
  std::string all;
  for (const auto& m : messages) all += m + "\n";
  return all;
}

}  // namespace sstkez::testing
