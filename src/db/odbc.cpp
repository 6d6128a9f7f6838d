// ODBC (unixODBC on Linux, the driver manager on Windows): Oracle through
// the driver its client brings, and PostgreSQL and SQLite through their ODBC
// drivers in the tests. The dialect follows the DBMS the driver reports.
// Only standard ODBC runs here: transactions through the connection's
// autocommit, results closed with SQLFreeStmt; no engine's own client call.
#include <soci/odbc/soci-odbc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "db/backend.h"

namespace sstkez::db {

// ----- connection strings ------------------------------------------------------

namespace {

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> OdbcAttributes(std::string_view conn) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < conn.size()) {
    const std::size_t eq = conn.find('=', i);
    const std::size_t semi = conn.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A piece without "=": nothing a driver reads.
      i = semi == std::string_view::npos ? conn.size() : semi + 1;
      continue;
    }
    std::string key = Trimmed(conn.substr(i, eq - i));
    std::size_t j = eq + 1;
    while (j < conn.size() && conn[j] == ' ') ++j;
    std::string value;
    if (j < conn.size() && conn[j] == '{') {
      // Braced: up to the closing brace; "}}" stands for one "}".
      for (++j; j < conn.size(); ++j) {
        if (conn[j] == '}') {
          if (j + 1 < conn.size() && conn[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += conn[j];
      }
      const std::size_t next = conn.find(';', j);
      i = next == std::string_view::npos ? conn.size() : next + 1;
    } else {
      const std::size_t next = conn.find(';', j);
      value = Trimmed(conn.substr(j, (next == std::string_view::npos ? conn.size() : next) - j));
      i = next == std::string_view::npos ? conn.size() : next + 1;
    }
    if (!key.empty()) out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

bool OdbcHasAttribute(std::string_view conn, std::string_view key) {
  for (const auto& [k, v] : OdbcAttributes(conn)) {
    if (SameKey(k, key)) return true;
  }
  return false;
}

std::string OdbcValue(std::string_view value) {
  const bool plain = !value.empty() && value.find_first_of(";{}=") == std::string_view::npos &&
                     value.front() != ' ' && value.back() != ' ';
  if (plain) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string AppendOdbcAttribute(std::string conn, std::string_view key, std::string_view value) {
  if (!conn.empty() && conn.back() != ';') conn += ';';
  return conn + std::string(key) + "=" + OdbcValue(value);
}

std::string OdbcConnectionString(const std::string& target, const std::string& user,
                                 const std::string& password) {
  if (OdbcHasAttribute(target, "UID") || OdbcHasAttribute(target, "PWD")) return target;
  std::string conn = target;
  if (!user.empty()) conn = AppendOdbcAttribute(conn, "UID", user);
  if (!password.empty()) conn = AppendOdbcAttribute(conn, "PWD", password);
  return conn;
}

std::string OracleConnectionString(const std::string& driver, const std::string& service,
                                   const std::string& user, const std::string& password) {
  // The setting may carry the braces already.
  std::string name = Trimmed(driver);
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') {
    name = name.substr(1, name.size() - 2);
  }
  std::string braced = "{";
  for (char c : name) {
    braced += c;
    if (c == '}') braced += '}';
  }
  braced += '}';
  std::string conn = "Driver=" + braced + ";DBQ=" + OdbcValue(service);
  conn = AppendOdbcAttribute(conn, "UID", user);
  return AppendOdbcAttribute(conn, "PWD", password);
}

std::string OracleUtf8NlsLang(const char* current) {
  // Language and territory stay as the installation has them; only the
  // character set is ours: the layer converts from UTF-8.
  std::string value = current != nullptr ? current : "";
  const auto dot = value.find('.');
  if (dot != std::string::npos) value.erase(dot);
  return value + ".AL32UTF8";
}

// ----- error codes -------------------------------------------------------------

long OdbcStateCode(const std::string& state) {
  if (state.rfind("08", 0) == 0) return kConnectionLost;
  if (state == "28000") return kLoginDenied;
  if (state == "42S02") return kTableMissing;
  if (state == "42S22") return kInvalidIdentifier;
  if (state == "42000") return kSyntaxError;
  if (state.rfind("22", 0) == 0) return kInvalidNumber;
  if (state == "IM002" || state == "IM003") return kBadConnectSetting;
  return kEngineError;
}

long OdbcCode(Engine engine, const std::string& state, long native, const std::string& text) {
  switch (engine) {
    case Engine::kOracle:
      // Oracle's driver reports the ORA number as the native code: that
      // number is the status operators know (ORA-00942 is -942).
      if (native > 0) return -native;
      break;
    case Engine::kPostgresql:
      // psqlODBC passes the server's SQLSTATE through; the driver's own
      // states (08S01, HY000, ...) fall to the general table below.
      if (state.size() == 5 && std::isdigit(static_cast<unsigned char>(state[0])) &&
          std::isdigit(static_cast<unsigned char>(state[1]))) {
        return PostgresCode(state);
      }
      break;
    case Engine::kSqlite:
      // Every SQLite error is HY000 with SQLite's result code as native code.
      if (state == "HY000" && native > 0) return SqliteCode(static_cast<int>(native), text);
      break;
  }
  return OdbcStateCode(state);
}

namespace {

constexpr std::size_t kUnboundedChars = 1024;  // characters of a text without declared width
constexpr std::size_t kMaxBufferedChars = 8000;
// Rows a stream fetches at once. Smaller than the native engines' batch:
// over ODBC every text column holds a fixed buffer of its widest value for
// each row of the batch, and psqlODBC keeps a block of rows besides.
constexpr std::size_t kOdbcBatch = 250;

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
      return {{"UseDeclareFetch", "1"},
              {"Fetch", Format("%zu", kOdbcBatch)},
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

// An error of the rows, not of the statement: what the native engines report
// when a row is fetched.
bool IsRowError(long code) {
  return code != kTableMissing && code != kInvalidIdentifier && code != kSyntaxError &&
         code != kConnectionLost && code != kLoginDenied && code != kInvalidSchemaName &&
         code != kNotConnected;
}

// A statement the layer does not hand to the driver.
struct RefusedStatement : soci::soci_error {
  using soci::soci_error::soci_error;
};

// A "::" outside quotes: SOCI's ODBC backend reads ":type" as a bind name.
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

soci::odbc_statement_backend* StatementBackend(soci::statement* st) {
  return st != nullptr ? static_cast<soci::odbc_statement_backend*>(st->get_backend()) : nullptr;
}

// Ends the result of `st` so that the driver frees what it holds (the
// SQLite driver a stepped statement, psqlODBC its server cursor).
void CloseResult(soci::statement* st) {
  auto* be = StatementBackend(st);
  if (be != nullptr && be->hstmt_ != nullptr) SQLFreeStmt(be->hstmt_, SQL_CLOSE);
}

// SOCI's ODBC backend sizes a text column's fetch buffer by the column size
// the driver reports, which counts characters, while values arrive in UTF-8
// bytes: a VARCHAR(5) holding "ääääa" does not fit its 6 bytes. Each text
// buffer is bound again with room for 4 bytes a character, for the
// characters the layer keeps (the column's when it keeps all). A longer
// value arrives cut by the driver; SOCI then reads as far as the value's
// full length, so the buffer ends with room for the widest value the
// column can hold.
void WidenTextBuffers(Stmt& s) {
  auto* be = StatementBackend(s.main.get());
  for (soci::odbc_vector_into_type_backend* into : be->intos_) {
    if (into->type_ != soci::details::x_stdstring || into->position_ < 0 ||
        static_cast<std::size_t>(into->position_) >= s.columns.size() || into->colSize_ == 0) {
      continue;
    }
    const Column& column = s.columns[static_cast<std::size_t>(into->position_)];
    const std::size_t columnChars = into->colSize_ - 1;
    if (columnChars > kMaxBufferedChars) continue;  // a long column: SOCI's own buffer
    const std::size_t chars =
        column.capacity > 0 ? std::min(column.capacity, columnChars) : columnChars;
    const std::size_t width = 4 * chars + 1;
    const std::size_t rows = into->indHolderVec_.size();
    const std::size_t widest = 4 * columnChars + 1;
    auto buffer = std::make_unique<char[]>(width * rows + (widest - width));
    const SQLRETURN rc =
        SQLBindCol(be->hstmt_, static_cast<SQLUSMALLINT>(into->position_ + 1), SQL_C_CHAR,
                   buffer.get(), static_cast<SQLLEN>(width), into->indHolderVec_.data());
    if (!SQL_SUCCEEDED(rc)) {
      throw soci::odbc_soci_error(SQL_HANDLE_STMT, be->hstmt_, "binding a wider text buffer");
    }
    delete[] into->buf_;  // SOCI's own, allocated with new[]; it frees ours the same way
    into->buf_ = buffer.release();
    into->colSize_ = width;
  }
}

// SOCI cuts trailing blanks from every text fetched into a vector (the
// native backends keep them: a code of one blank is not an empty code), and
// takes the driver's full length even where the driver had to cut the value
// to the buffer. The values are read again from the buffers: the driver's
// length where it fits, else what the driver wrote.
void RereadTexts(Stmt& s, std::size_t rows) {
  auto* be = StatementBackend(s.main.get());
  if (be == nullptr) return;
  for (soci::odbc_vector_into_type_backend* into : be->intos_) {
    if (into->type_ != soci::details::x_stdstring || into->colSize_ == 0) continue;
    auto& values = *static_cast<std::vector<std::string>*>(into->data_);
    const std::size_t n = std::min({rows, values.size(), into->indHolderVec_.size()});
    const std::size_t room = into->colSize_ - 1;
    for (std::size_t k = 0; k < n; ++k) {
      const SQLLEN length = into->indHolderVec_[k];
      if (length == SQL_NULL_DATA) continue;
      const char* text = into->buf_ + k * into->colSize_;
      const std::size_t size = length >= 0 && static_cast<std::size_t>(length) <= room
                                   ? static_cast<std::size_t>(length)
                                   : strnlen(text, room);
      values[k].assign(text, size);
    }
  }
}

class OdbcBackend : public Backend {
 public:
  OdbcBackend(bool oracleService, std::string oracleDriver)
      : oracleService_(oracleService), oracleDriver_(std::move(oracleDriver)) {}

  Engine engine() const override { return engine_; }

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
    OpenSession(conn);
    engine_ = ProductEngine();
    // Options that only the connected driver's kind tells: connect again
    // with the missing ones.
    std::string tuned = conn;
    for (const auto& [key, value] : DriverOptions(engine_, BusyTimeoutMs())) {
      if (!OdbcHasAttribute(tuned, key)) tuned = AppendOdbcAttribute(tuned, key, value);
    }
    if (tuned != conn) {
      session.reset();
      OpenSession(tuned);
      engine_ = ProductEngine();
    }
    if (engine_ == Engine::kSqlite) AttachSystemFile();
    // The engine's own bound of a lock wait where it has one, so that a long
    // read is not cut short; on Oracle every statement's query timeout.
    if (engine_ == Engine::kPostgresql) {
      *session << "SET lock_timeout = " + std::to_string(lockTimeout * 1000LL);
    } else if (engine_ == Engine::kOracle) {
      SQLSetConnectAttr(Odbc()->hdbc_, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(lockTimeout)), 0);
    }
    connecting_ = false;
    lost_ = false;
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
      case Engine::kPostgresql: {
        std::string lower = schema;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int found = 0;
        *session << "SELECT count(*) FROM pg_namespace WHERE nspname = :b0", soci::use(lower),
            soci::into(found);
        *session << Dialect(Engine::kPostgresql).SetSchemaStatement(schema);
        if (found == 0) return Status(kInvalidSchemaName, "schema " + schema + " does not exist");
        return kOk;
      }
      case Engine::kOracle:
        // ORA-01435 (user does not exist) arrives as the status itself.
        *session << Dialect(Engine::kOracle).SetSchemaStatement(schema);
        return kOk;
    }
    return kOk;
  }

  void Disconnect() override {
    // SOCI disconnects in its destructor and throws there when the driver
    // refuses (the SQLite driver does inside a transaction): end the
    // transaction first.
    if (auto* odbc = Odbc(); odbc != nullptr && inTransaction_) {
      SQLEndTran(SQL_HANDLE_DBC, odbc->hdbc_, SQL_ROLLBACK);
      SQLSetConnectAttr(odbc->hdbc_, SQL_ATTR_AUTOCOMMIT,
                        reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    openResults_ = 0;
    inTransaction_ = false;
    pendingErrors_.clear();
    attached_.clear();
    folder_.clear();
    Backend::Disconnect();
  }

  Status Classify(const std::exception& error) override {
    if (dynamic_cast<const RefusedStatement*>(&error) != nullptr) {
      return Status(kSyntaxError, error.what());
    }
    const auto* e = dynamic_cast<const soci::odbc_soci_error*>(&error);
    if (e == nullptr) return Status(kEngineError, error.what());
    const std::string state = reinterpret_cast<const char*>(e->odbc_error_code());
    const long native = static_cast<long>(e->native_error_code());
    const std::string text = reinterpret_cast<const char*>(e->odbc_error_message());
    // While connecting over "odbc:" the engine is not known yet.
    const long code =
        connecting_ ? ConnectCode(state, native, text) : OdbcCode(engine_, state, native, text);
    if (code == kConnectionLost) lost_ = true;
    return Status(code, Format("SQLSTATE %s (%ld): %s", state.c_str(), native, text.c_str()));
  }

  long AfterFailure(long code) override {
    // Once the connection is gone every later error is the same loss
    // (psqlODBC: 57P01, then 08S01 or HY000; then 26000 for old statements).
    if (lost_ || ConnectionDead()) {
      lost_ = true;
      return kConnectionLost;
    }
    return code;
  }

  void Prepare(Stmt& s) override {
    if (HasColonCast(s.sql)) {
      throw RefusedStatement("statement has a '::' cast, which ODBC reads as a bind name: " +
                             s.sql.substr(0, 80));
    }
    // SOCI binds one buffer row per vector element.
    ResizeOutputs(s, Batch(s));
    Backend::Prepare(s);
    WidenTextBuffers(s);
  }

  void Open(Stmt& s) override {
    if (s.mode == Mode::kStream && !inTransaction_ && engine_ == Engine::kPostgresql) {
      // psqlODBC keeps its declare-fetch cursors in a transaction: one while
      // results are open. Not on SQLite: its driver steps through a result
      // only outside a transaction and reads it whole inside one. Oracle
      // reads need none.
      session->begin();
      inTransaction_ = true;
    }
    // Every open result counts: ending the transaction would end theirs too.
    if (!s.inTransaction) {
      s.inTransaction = true;
      ++openResults_;
    }
    if (s.mode == Mode::kStream) {
      // Rows come at the first fetch, as on the native engines. The drivers read the first rows
      // when they execute (the SQLite driver steps, psqlODBC fetches its first block), so an error
      // in those rows waits for the first fetch; errors of the statement itself stay open errors.
      ResizeOutputs(s, Batch(s));
      s.available = 0;
      s.lastBatch = false;
      try {
        s.main->execute(false);
      } catch (const soci::odbc_soci_error& e) {
        if (!IsRowError(Classify(e).code())) throw;
        pendingErrors_[s.id] = std::current_exception();
      }
      return;
    }
    ResizeOutputs(s, Batch(s));
    const bool got = s.main->execute(true);
    s.available = got ? RowsInOutputs(s) : 0;
    s.lastBatch = !got;
    RereadTexts(s, s.available);
  }

  bool FetchBatch(Stmt& s) override {
    if (auto it = pendingErrors_.find(s.id); it != pendingErrors_.end()) {
      const std::exception_ptr error = it->second;
      pendingErrors_.erase(it);
      std::rethrow_exception(error);
    }
    ResizeOutputs(s, Batch(s));
    const bool got = s.main->fetch();
    s.available = got ? RowsInOutputs(s) : 0;
    RereadTexts(s, s.available);
    return got;
  }

  void Close(Stmt& s) override {
    if (s.state != StmtState::kClosed) CloseResult(s.main.get());
    EndResult(s);
  }

  void Reset(Stmt& s) override {
    CloseResult(s.main.get());
    EndResult(s);
  }

  long long BackendId() const override {
    // Test hook: the server process of an ODBC-to-PostgreSQL connection.
    if (engine_ != Engine::kPostgresql || !session) return -1;
    long long pid = -1;
    try {
      *session << "SELECT CAST(pg_backend_pid() AS BIGINT)", soci::into(pid);
    } catch (const std::exception&) {
      return -1;
    }
    return pid;
  }

 private:
  void OpenSession(const std::string& conn) {
    soci::connection_parameters params(*soci::factory_odbc(), conn);
    params.set_option(soci::odbc_option_driver_complete, "0");  // SQL_DRIVER_NOPROMPT
    session = std::make_unique<soci::session>(params);
  }

  soci::odbc_session_backend* Odbc() const {
    return session ? static_cast<soci::odbc_session_backend*>(session->get_backend()) : nullptr;
  }

  Engine ProductEngine() {
    switch (Odbc()->get_database_product()) {
      case soci::odbc_session_backend::prod_postgresql:
        return Engine::kPostgresql;
      case soci::odbc_session_backend::prod_sqlite:
        return Engine::kSqlite;
      default:
        // Oracle, and what the tool has no dialect for: the Oracle texts
        // are the ones existing installations run.
        return Engine::kOracle;
    }
  }

  bool ConnectionDead() const {
    auto* odbc = Odbc();
    if (odbc == nullptr) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc =
        SQLGetConnectAttr(odbc->hdbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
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

  // The result of `s` is gone; the transaction ends with the last one. Only
  // reads ran: a rollback ends it, also after a failure.
  void EndResult(Stmt& s) {
    pendingErrors_.erase(s.id);
    if (!s.inTransaction) return;
    s.inTransaction = false;
    if (--openResults_ > 0) return;
    openResults_ = 0;
    if (inTransaction_) {
      inTransaction_ = false;
      session->rollback();
    }
  }

  // The statements name the system schema QVSYSTEM: attach the connection's
  // main file under that name too.
  void AttachSystemFile() {
    std::string file;
    soci::indicator ind = soci::i_null;
    *session << "SELECT file FROM pragma_database_list WHERE name = 'main'", soci::into(file, ind);
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    folder_ = parent.empty() ? std::string(1, '.') : parent.string();
    *session << "ATTACH DATABASE :b0 AS qvsystem", soci::use(file);
  }

  // SQLite keeps a schema in a file of its own: QVSYSTEM.db is the main
  // database of the connection; a tenant's file lies beside it.
  Status SetSqliteSchema(const std::string& upper, Statements& statements) {
    for (auto& [id, stmt] : statements) {
      if (stmt->state != StmtState::kOpen) CloseResult(stmt->main.get());
    }
    if (!attached_.empty()) {
      *session << "DETACH DATABASE " + attached_;
      attached_.clear();
    }
    if (upper == "QVSYSTEM") return kOk;
    const std::string path = folder_ + "/" + upper + ".db";
    if (!std::filesystem::is_regular_file(path)) {
      return Status(kInvalidSchemaName, "schema " + upper + " not found: " + path);
    }
    *session << "ATTACH DATABASE :b0 AS " + upper, soci::use(path);
    attached_ = upper;
    return kOk;
  }

  const bool oracleService_;
  const std::string oracleDriver_;
  Engine engine_ = Engine::kOracle;
  bool connecting_ = false;
  bool lost_ = false;
  int openResults_ = 0;                              // statements with an open result
  std::map<int, std::exception_ptr> pendingErrors_;  // row errors of an execute, by statement
  bool inTransaction_ = false;
  std::string folder_;    // SQLite: folder of QVSYSTEM.db
  std::string attached_;  // SQLite: alias of the attached tenant file
};

}  // namespace

std::unique_ptr<Backend> MakeOdbcBackend() { return std::make_unique<OdbcBackend>(false, ""); }

std::unique_ptr<Backend> MakeOracleBackend(const std::string& driver) {
  return std::make_unique<OdbcBackend>(true, driver);
}

}  // namespace sstkez::db
