// ODBC (unixODBC on Linux, the driver manager on Windows): Oracle through
// the driver its client brings, and PostgreSQL and SQLite through their ODBC
// drivers in the tests. The dialect follows the DBMS the driver reports.
// Only standard ODBC runs here: transactions through the connection's
// autocommit, results closed with SQLFreeStmt; no engine's own client call.
#include "db/backend.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "base/env.h"
#include "base/text.h"
#include "db/odbc/diagnostics.h"
#include "db/odbc/link.h"
#include "db/odbc/odbc.h"
#include "db/odbc/statement.h"
#include "db/postgresql/schema.h"
#include "db/sqlite/files.h"

namespace sstkez::db {

namespace {

// The mark of a statement psqlODBC is to run without a cursor of its own.
constexpr const char* kWholeResult = "/* whole result */ ";

// Rows a fetch reads at once.
constexpr std::size_t kOdbcBatch = 1000;
constexpr std::size_t kUnboundedChars = 1024;  // psqlODBC's width of a text without one

std::size_t Batch(const Stmt& s) {
  return s.mode == Mode::kStream || s.mode == Mode::kBuffered ? kOdbcBatch : kSmallBatch;
}

// What each driver needs so that results stream and texts arrive whole; set
// only where the connection string does not say otherwise.
std::vector<std::pair<std::string, std::string>> DriverOptions(Engine engine, int busyTimeoutMs) {
  switch (engine) {
    case Engine::kPostgresql:
      // Without declare-fetch psqlODBC reads every result whole; text
      // columns reported as long varchar get a 100 MiB buffer each; texts
      // without declared width are cut silently at MaxVarcharSize, which
      // lies above the widest text the tool keeps (255 characters).
      // Protocol 7.4-0: no savepoint of the driver's around every statement
      // (two more round trips each); a failed statement leaves the
      // transaction aborted, as on the native backend, and a tolerant
      // lookup runs under a savepoint of the tool's own.
      return {{"UseDeclareFetch", "1"},
              {"Fetch", Format("%zu", kOdbcBatch)},
              {"Protocol", "7.4-0"},
              {"TextAsLongVarchar", "0"},
              {"MaxVarcharSize", Format("%zu", kUnboundedChars)}};
    case Engine::kSqlite:
      // Without StepAPI the SQLite driver reads every result whole. Timeout:
      // its busy timeout (milliseconds), the bound of a lock wait.
      return {{"StepAPI", "1"}, {"Timeout", Format("%d", busyTimeoutMs)}};
    case Engine::kOracle:
      break;
  }
  return {};
}

// psqlODBC allocates each statement's result afresh and frees it at the
// statement's end; with the rows the tool keeps in between, the top of the heap
// is freed and taken again many times a second (a download job: a hundred
// times, each time with its pages mapped anew). Memory freed at the top is
// kept up to this much.
constexpr std::size_t kKeptHeapTop = 64 << 20;

// An error of the rows, not of the statement: what the native engines report
// when a row is fetched.
bool IsRowError(long code) {
  return code != kTableMissing && code != kInvalidIdentifier && code != kSyntaxError &&
         code != kConnectionLost && code != kLoginDenied && code != kInvalidSchemaName &&
         code != kNotConnected;
}

// A statement the layer does not hand to the driver.
struct RefusedStatement : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A "::" outside quotes: the placeholders are ":name", which "::type" would
// be read as.
bool HasColonCast(const std::string& sql) {
  char quote = 0;
  for (std::size_t i = 0; i + 1 < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ':' && sql[i + 1] == ':') {
      return true;
    }
  }
  return false;
}

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

odbc::Prepared* PreparedOf(const Stmt& s) {
  const auto* lease = static_cast<const odbc::Lease*>(s.engine.get());
  return lease != nullptr ? lease->prepared.get() : nullptr;
}

// Ends the result of `s` so that the driver frees what it holds (the
// SQLite driver a stepped statement, psqlODBC its server cursor).
void CloseResult(const Stmt& s) {
  if (odbc::Prepared* prepared = PreparedOf(s)) prepared->CloseCursor();
}

class OdbcBackend : public Backend {
 public:
  OdbcBackend(bool oracleService, std::string oracleDriver)
      : oracleService_(oracleService), oracleDriver_(std::move(oracleDriver)) {}

  Engine engine() const override { return engine_; }
  bool Connected() const override { return link_.open(); }

  Status Connect(const std::string& user, const std::string& password,
                 const std::string& target) override {
    std::string conn;
    if (oracleService_) {
      if (oracleDriver_.empty()) {
        return Status(
            kBadConnectSetting,
            Format("no ODBC driver for Oracle configured (setting %s)", kOracleOdbcDriverSetting));
      }
      conn = OracleConnectionString(oracleDriver_, target, user, password);
    } else {
      conn = OdbcConnectionString(target, user, password);
    }
    // Oracle's client reads its character set when it connects; set it for
    // every ODBC connection, as the driver behind a DSN may be Oracle's.
    SetEnv("NLS_LANG", OracleUtf8NlsLang(std::getenv("NLS_LANG")));

    connecting_ = true;
    try {
      // The options of the engine the driver's name tells go with the first
      // connect; the DBMS the driver reports decides, and where it is
      // another, the connection is made again with its options.
      const std::string first = Tuned(conn, EngineOfDriver(conn));
      link_.Open(first);
      engine_ = ProductEngine();
      const std::string tuned = Tuned(conn, engine_);
      if (tuned != first) {
        link_.Open(tuned);
        engine_ = ProductEngine();
      }
      // The SQLite driver, executing a statement again whose earlier result
      // was closed before its end while another statement ran, goes on with
      // that result: its statements are not kept for reuse.
      cache_->set_keep(engine_ != Engine::kSqlite);
      if (engine_ == Engine::kPostgresql) KeepFreedHeapTop(kKeptHeapTop);
      if (engine_ == Engine::kSqlite) AttachSystemFile();
      // The engine's own bound of a lock wait where it has one, so that a
      // long read is not cut short; on Oracle every statement's query timeout.
      if (engine_ == Engine::kPostgresql) {
        link_.Run("SET lock_timeout = " + std::to_string(lockTimeout * 1000LL));
      } else if (engine_ == Engine::kOracle) {
        SQLSetConnectAttr(link_.dbc(), SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(lockTimeout)), 0);
      }
    } catch (...) {
      link_.Close();
      throw;
    }
    connecting_ = false;
    lost_ = false;
    lookupSavepoint_ = false;
    return kOk;
  }

  std::string InitialSchema() const override {
    return engine_ == Engine::kSqlite ? "QVSYSTEM" : "";
  }

  Status SetSchema(const std::string& schema, const std::string& upper,
                   Statements& statements) override {
    switch (engine_) {
      case Engine::kSqlite:
        return SetSqliteSchema(upper, statements);
      case Engine::kPostgresql:
        return postgresql::SwitchSchema(
            schema, [this](const std::string& sql, const std::vector<std::string>& binds) {
              // The lookup is read whole, without a cursor of psqlODBC's.
              std::string found;
              link_.Run(binds.empty() ? sql : kWholeResult + sql, binds, &found);
              return found;
            });
      case Engine::kOracle:
        // ORA-01435 (user does not exist) arrives as the status itself.
        link_.Run(Dialect(Engine::kOracle).SetSchemaStatement(schema));
        return kOk;
    }
    return kOk;
  }

  void Disconnect() override {
    // Disconnecting frees the statements still allocated.
    if (link_.open()) {
      cache_->Abandon();
    } else {
      cache_->Clear();
    }
    openResults_ = 0;
    pendingErrors_.clear();
    files_.Clear();
    link_.Close();
  }

  Status Classify(const std::exception& error) override {
    if (dynamic_cast<const RefusedStatement*>(&error) != nullptr) {
      return Status(kSyntaxError, error.what());
    }
    const auto* e = dynamic_cast<const odbc::Error*>(&error);
    if (e == nullptr) return Status(kEngineError, error.what());
    // While connecting over "odbc:" the engine is not known yet.
    const long code = connecting_ ? ConnectCode(e->state(), e->native(), e->text())
                                  : OdbcCode(engine_, e->state(), e->native(), e->text());
    if (code == kConnectionLost) lost_ = true;
    return Status(
        code, Format("SQLSTATE %s (%ld): %s", e->state().c_str(), e->native(), e->text().c_str()));
  }

  long AfterFailure(long code) override {
    // Once the connection is gone every later error is the same loss
    // (psqlODBC: 57P01, then 08S01 or HY000; then 26000 for old statements).
    if (lost_ || link_.Dead()) {
      lost_ = true;
      return kConnectionLost;
    }
    // psqlODBC reads a result through a cursor inside a transaction of its
    // own when none is open; a failure leaves that aborted (Protocol 7.4-0).
    if (engine_ == Engine::kPostgresql && !link_.inTransaction()) link_.EndImplicit();
    return code;
  }

  void Prepare(Stmt& s) override {
    if (HasColonCast(s.sql)) {
      throw RefusedStatement("statement has a '::' cast, which ODBC reads as a bind name: " +
                             s.sql.substr(0, 80));
    }
    // psqlODBC reads a SELECT through a cursor of its own (declare with the
    // values written into the text, fetch, close: two round trips and a plan
    // per execution); a text that does not start with the keyword it runs as
    // a statement the server keeps prepared, its whole result in one round
    // trip. Results read whole at once go that way.
    const std::string text =
        engine_ == Engine::kPostgresql && s.mode != Mode::kStream ? kWholeResult + s.sql : s.sql;
    std::unique_ptr<odbc::Prepared> prepared = cache_->Take(text);
    if (prepared == nullptr) {
      prepared = std::make_unique<odbc::Prepared>(link_.dbc(), text, counters_);
    }
    auto lease = std::make_unique<odbc::Lease>(cache_, std::move(prepared));
    lease->prepared->BindColumns(s, Batch(s), BigintAsText());
    SizeInputs(s);
    s.engine = std::move(lease);
  }

  void Open(Stmt& s) override {
    if (s.mode == Mode::kStream && !link_.inTransaction() && engine_ == Engine::kPostgresql) {
      // psqlODBC keeps its declare-fetch cursors in a transaction: one while
      // results are open. Not on SQLite: its driver steps through a result
      // only outside a transaction and reads it whole inside one. Oracle
      // reads need none.
      link_.Begin();
    }
    // Every open result counts: ending the transaction would end theirs too.
    if (!s.inTransaction) {
      s.inTransaction = true;
      ++openResults_;
    }
    UnderSavepoint(s);
    odbc::Prepared& prepared = *PreparedOf(s);
    s.available = 0;
    s.lastBatch = false;
    if (s.mode == Mode::kStream) {
      // Rows come at the first fetch, as on the native engines. The drivers
      // read the first rows when they execute (the SQLite driver steps,
      // psqlODBC fetches its first block), so an error in those rows waits
      // for the first fetch; errors of the statement itself stay open errors.
      // A rollback to a savepoint set before this cursor would close it.
      lookupSavepoint_ = false;
      try {
        prepared.Execute(s, BigintAsText());
      } catch (const odbc::Error& e) {
        if (!IsRowError(Classify(e).code())) throw;
        pendingErrors_[s.id] = std::current_exception();
      }
      return;
    }
    prepared.Execute(s, BigintAsText());
    s.available = prepared.Fetch(s);
    s.lastBatch = s.available == 0;
  }

  bool FetchBatch(Stmt& s) override {
    if (auto it = pendingErrors_.find(s.id); it != pendingErrors_.end()) {
      const std::exception_ptr error = it->second;
      pendingErrors_.erase(it);
      std::rethrow_exception(error);
    }
    s.available = PreparedOf(s)->Fetch(s);
    return s.available > 0;
  }

  void OpenFailed(Stmt& s) override {
    if (s.savepoint) {
      // Undo the failed lookup so that the open results stay usable.
      s.savepoint = false;
      link_.Run("ROLLBACK TO SAVEPOINT sstkez_lookup");
    }
    // A failed open leaves no result: the transaction ends with the last one.
    CloseResult(s);
    EndResult(s, false);
  }

  void Close(Stmt& s) override {
    s.savepoint = false;
    EndResult(s, s.state != StmtState::kClosed);
  }

  void Reset(Stmt& s) override { EndResult(s, true); }

  long long BackendId() const override {
    // Test hook: the server process of an ODBC-to-PostgreSQL connection.
    if (engine_ != Engine::kPostgresql || !link_.open()) return -1;
    try {
      std::string pid;
      const_cast<odbc::Link&>(link_).Run("SELECT CAST(pg_backend_pid() AS BIGINT)", {}, &pid);
      return std::stoll(pid);
    } catch (const std::exception&) {
      return -1;
    }
  }

  // The statement record of a released lookup keeps its prepared statement
  // and bound buffers for the next query of the same text; not on SQLite,
  // whose statements are not kept (above).
  bool KeepsPrepared() const override { return engine_ != Engine::kSqlite; }

  StatementCounts Counts() const override {
    return {counters_.prepared, counters_.executed, counters_.preparedTexts};
  }

 private:
  // `conn` with the options of `engine` it does not set itself.
  std::string Tuned(const std::string& conn, Engine engine) const {
    std::string tuned = conn;
    for (const auto& [key, value] : DriverOptions(engine, BusyTimeoutMs())) {
      if (!OdbcHasAttribute(tuned, key)) tuned = AppendOdbcAttribute(tuned, key, value);
    }
    return tuned;
  }

  // The engine the name of the driver `conn` reaches tells (its own name,
  // or the one of its data source); Oracle, which needs no options, where
  // the name tells none.
  Engine EngineOfDriver(const std::string& conn) const {
    if (oracleService_) return Engine::kOracle;
    std::string driver;
    std::string dsn;
    for (const auto& [key, value] : OdbcAttributes(conn)) {
      std::string upper = key;
      UpperCase(upper);
      if (upper == "DRIVER") driver = value;
      if (upper == "DSN") dsn = value;
    }
    if (driver.empty() && !dsn.empty()) driver = odbc::DataSourceDriver(dsn);
    UpperCase(driver);
    if (driver.find("POSTGRES") != std::string::npos || driver.find("PSQL") != std::string::npos) {
      return Engine::kPostgresql;
    }
    if (driver.find("SQLITE") != std::string::npos) return Engine::kSqlite;
    return Engine::kOracle;
  }

  // PostgreSQL: one savepoint after the newest cursor serves every tolerant
  // lookup until the next cursor opens; a failed lookup rolls back to it.
  void UnderSavepoint(Stmt& s) {
    if (engine_ != Engine::kPostgresql || s.mode != Mode::kTolerant || !link_.inTransaction()) {
      return;
    }
    if (!lookupSavepoint_) {
      link_.Run("SAVEPOINT sstkez_lookup");
      lookupSavepoint_ = true;
    }
    s.savepoint = true;
  }

  // Oracle's driver has no 64-bit integer type: integers travel as texts.
  bool BigintAsText() const { return engine_ == Engine::kOracle; }

  Engine ProductEngine() const {
    const std::string name = link_.DbmsName();
    if (name == "PostgreSQL") return Engine::kPostgresql;
    if (name == "SQLite") return Engine::kSqlite;
    // Oracle, and what the tool has no dialect for: the Oracle texts are the
    // ones existing installations run.
    return Engine::kOracle;
  }

  // A failed connect: Oracle's own number, else a refused login told from an
  // unreachable server or an unusable driver setting.
  long ConnectCode(const std::string& state, long native, const std::string& text) const {
    if (oracleService_ && native > 0) return -native;  // ORA-01017, ORA-12541, ...
    if (state == "28000" || text.find("password") != std::string::npos ||
        text.find("authentication") != std::string::npos) {
      return kLoginDenied;
    }
    // The driver manager could not load the driver (unixODBC: 01000 "Can't
    // open lib") or knows no such driver or data source.
    if (state == "01000" || state.rfind("IM", 0) == 0) return kBadConnectSetting;
    if (state.rfind("08", 0) == 0 || state == "HY000") return kCannotConnect;
    return OdbcStateCode(state);
  }

  // The result of `s` is gone (`close`: closed here); the transaction ends
  // with the last one. Only reads ran: a rollback ends it, also after a
  // failure. The rollback goes first: psqlODBC then drops the cursor of the
  // result closed after it without a round trip of its own.
  void EndResult(Stmt& s, bool close) {
    pendingErrors_.erase(s.id);
    if (s.inTransaction) {
      s.inTransaction = false;
      if (--openResults_ <= 0) {
        openResults_ = 0;
        lookupSavepoint_ = false;
        if (link_.inTransaction()) link_.Rollback();
      }
    }
    if (close) CloseResult(s);
  }

  // The statements name the system schema QVSYSTEM: attach the connection's
  // main file under that name too.
  void AttachSystemFile() {
    std::string file;
    link_.Run("SELECT file FROM pragma_database_list WHERE name = 'main'", {}, &file);
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    files_.AttachSystem(parent.empty() ? std::string(1, '.') : parent.string(), file, Runner());
  }

  sqlite::Run Runner() {
    return [this](const std::string& sql, const std::vector<std::string>& binds) {
      link_.Run(sql, binds);
    };
  }

  // SQLite keeps a schema in a file of its own: QVSYSTEM.db is the main
  // database of the connection; a tenant's file lies beside it.
  Status SetSqliteSchema(const std::string& upper, Statements& statements) {
    for (auto& [id, stmt] : statements) {
      if (stmt->state != StmtState::kOpen) CloseResult(*stmt);
    }
    return files_.Switch(upper, Runner());
  }

  const bool oracleService_;
  const std::string oracleDriver_;
  odbc::Link link_;
  odbc::Counters counters_;
  // Declared after the link: its statements go before the connection.
  std::shared_ptr<odbc::PreparedCache> cache_ = std::make_shared<odbc::PreparedCache>();
  Engine engine_ = Engine::kOracle;
  bool connecting_ = false;
  bool lost_ = false;
  bool lookupSavepoint_ = false;  // PostgreSQL: the savepoint for tolerant lookups is set
  int openResults_ = 0;           // statements with an open result
  std::map<int, std::exception_ptr> pendingErrors_;  // row errors of an execute, by statement
  sqlite::Files files_{0};                           // SQLite: the attached files
};

}  // namespace

std::unique_ptr<Backend> MakeOdbcBackend() { return std::make_unique<OdbcBackend>(false, ""); }

std::unique_ptr<Backend> MakeOracleBackend(const std::string& driver) {
  return std::make_unique<OdbcBackend>(true, driver);
}

}  // namespace sstkez::db
