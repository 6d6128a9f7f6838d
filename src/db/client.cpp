#include "db/client.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <deque>
#include <filesystem>
#include <map>

#include "base/text.h"
#include "db/encoding.h"
#include "db/pg_backend.h"

namespace sstkez::db {
namespace {

constexpr std::size_t kStreamBatch = 1000;
constexpr std::size_t kSmallBatch = 64;  // never 1: SQLite's size-1 vectors misbehave

enum class State { kClosed, kOpen, kEnd };

}  // namespace

struct Stmt {
  std::string sql;
  std::vector<Column> columns;
  Mode mode = Mode::kStream;
  std::string cursorName;  // PostgreSQL stream cursors

  // Bind storage: sized once so that SOCI's references stay valid.
  std::vector<BindValue> bindTypes;
  std::deque<std::string> textBinds;
  std::deque<long long> intBinds;
  std::deque<double> doubleBinds;

  // Output vectors, one per column (only the one of the column's type is used).
  std::vector<std::vector<std::string>> textOut;
  std::vector<std::vector<long long>> intOut;
  std::vector<std::vector<double>> doubleOut;
  std::vector<std::vector<soci::indicator>> indicators;

  std::unique_ptr<soci::statement> main;   // the query, or the DECLARE
  std::unique_ptr<soci::statement> fetch;  // PostgreSQL stream: FETCH n FROM cursor

  State state = State::kClosed;
  std::size_t position = 0;
  std::size_t available = 0;
  bool lastBatch = false;
  bool declared = false;
  bool inTransaction = false;  // SQLite stream: counted in the read transaction
  bool savepoint = false;

  std::deque<Row> buffered;
  std::deque<Status> bufferedStatus;
  Status bufferedFinal = kNoData;
};

namespace {

std::size_t BatchOf(const Stmt& s) {
  return s.mode == Mode::kStream || s.mode == Mode::kBuffered ? kStreamBatch : kSmallBatch;
}

void ResizeOutputs(Stmt& s, std::size_t n) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    switch (s.columns[i].type) {
      case ColumnType::kText:
        s.textOut[i].resize(n);
        break;
      case ColumnType::kInt:
        s.intOut[i].resize(n);
        break;
      case ColumnType::kDouble:
        s.doubleOut[i].resize(n);
        break;
    }
    s.indicators[i].resize(n);
  }
}

std::size_t RowsInOutputs(const Stmt& s) {
  return s.indicators.empty() ? 0 : s.indicators[0].size();
}

void BindOutputs(Stmt& s, soci::statement& st) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    switch (s.columns[i].type) {
      case ColumnType::kText:
        st.exchange(soci::into(s.textOut[i], s.indicators[i]));
        break;
      case ColumnType::kInt:
        st.exchange(soci::into(s.intOut[i], s.indicators[i]));
        break;
      case ColumnType::kDouble:
        st.exchange(soci::into(s.doubleOut[i], s.indicators[i]));
        break;
    }
  }
}

void BindInputs(Stmt& s, soci::statement& st) {
  for (const BindValue& type : s.bindTypes) {
    if (std::holds_alternative<std::string>(type)) {
      s.textBinds.emplace_back();
      st.exchange(soci::use(s.textBinds.back()));
    } else if (std::holds_alternative<long long>(type)) {
      s.intBinds.emplace_back();
      st.exchange(soci::use(s.intBinds.back()));
    } else {
      s.doubleBinds.emplace_back();
      st.exchange(soci::use(s.doubleBinds.back()));
    }
  }
}

// Copies the values into the bind storage; false when a value's type does not
// match the prepared one.
bool StoreBinds(Stmt& s, const Binds& binds) {
  if (binds.size() != s.bindTypes.size()) return false;
  std::size_t t = 0, n = 0, d = 0;
  for (std::size_t i = 0; i < binds.size(); ++i) {
    if (binds[i].index() != s.bindTypes[i].index()) return false;
    if (const auto* text = std::get_if<std::string>(&binds[i])) {
      s.textBinds[t++] = Cp1252ToUtf8(*text);
    } else if (const auto* integer = std::get_if<long long>(&binds[i])) {
      s.intBinds[n++] = *integer;
    } else {
      s.doubleBinds[d++] = std::get<double>(binds[i]);
    }
  }
  return true;
}

Status RowFrom(const Stmt& s, std::size_t k, Row& row) {
  Status status = kOk;
  row.resize(s.columns.size());
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    Field& f = row[i];
    f = Field{};
    f.null = s.indicators[i][k] == soci::i_null;
    if (f.null) {
      if (!s.columns[i].indicator) status = kNullNoIndicator;
      continue;
    }
    switch (s.columns[i].type) {
      case ColumnType::kText: {
        f.text = Utf8ToCp1252(s.textOut[i][k]);
        if (s.columns[i].capacity > 0 && f.text.size() > s.columns[i].capacity) {
          f.text.resize(s.columns[i].capacity);
        }
        break;
      }
      case ColumnType::kInt:
        f.integer = s.intOut[i][k];
        f.real = static_cast<double>(f.integer);
        break;
      case ColumnType::kDouble:
        f.real = s.doubleOut[i][k];
        f.integer = static_cast<long long>(f.real);
        break;
    }
  }
  return status;
}

// Maps an engine error text of SQLite to a status.
Status SqliteStatus(int code, const std::string& message) {
  if (message.find("no such table") != std::string::npos) return kTableMissing;
  if (message.find("no such column") != std::string::npos) return kInvalidIdentifier;
  if (message.find("syntax error") != std::string::npos) return kSyntaxError;
  if (message.find("unknown database") != std::string::npos) return kTableMissing;
  return kEngineError - code;
}

// Maps a PostgreSQL SQLSTATE to a status.
Status PostgresStatus(const std::string& state) {
  static const std::map<std::string, Status> exact = {
      {"42P01", kTableMissing},   {"3F000", kTableMissing},   {"42703", kInvalidIdentifier},
      {"42601", kSyntaxError},    {"28P01", kLoginDenied},    {"28000", kLoginDenied},
      {"57P01", kConnectionLost}, {"57P02", kConnectionLost}, {"57P03", kConnectionLost},
      {"21000", kTooManyRows},
  };
  if (auto it = exact.find(state); it != exact.end()) return it->second;
  if (state.rfind("08", 0) == 0) return kConnectionLost;
  if (state.rfind("22", 0) == 0) return kInvalidNumber;
  // Unmapped: the class digits identify the error family.
  long klass = 0;
  if (state.size() >= 2 && std::isdigit(static_cast<unsigned char>(state[0])) &&
      std::isdigit(static_cast<unsigned char>(state[1]))) {
    klass = (state[0] - '0') * 10 + (state[1] - '0');
  }
  return kEngineError - 100 - klass;
}

}  // namespace

struct Connection::Impl {
  std::unique_ptr<soci::session> session;
  Engine engine = Engine::kSqlite;
  std::string sqliteFolder;
  std::string attachedTenant;  // SQLite: alias of the attached tenant file
  std::string password;        // scrubbed from engine messages
  std::map<int, std::unique_ptr<Stmt>> statements;
  int nextId = 1;
  int openStreams = 0;  // open stream cursors inside the read transaction
  bool inTransaction = false;
  bool transactionAborted = false;
  bool lookupSavepoint = false;  // PostgreSQL: savepoint for tolerant lookups is set
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() { Disconnect(); }

// ----- error handling ------------------------------------------------------

namespace {

std::string Scrub(std::string text, const std::string& password) {
  if (!password.empty()) {
    for (auto pos = text.find(password); pos != std::string::npos; pos = text.find(password, pos)) {
      text.replace(pos, password.size(), "***");
    }
  }
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  TrimRight(text);
  return text;
}

}  // namespace

template <class Body>
Status Connection::Guard(Body&& body) {
  try {
    return body();
  } catch (const soci::sqlite3_soci_error& e) {
    return Failed(SqliteStatus(e.result(), e.what()), e.what());
  } catch (const std::exception& e) {
    if (const auto state = pg::Sqlstate(e)) {
      return Failed(PostgresStatus(*state), "SQLSTATE " + *state + ": " + e.what());
    }
    return Failed(kEngineError, e.what());
  }
}

Status Connection::Failed(Status status, const std::string& what) {
  lastMessage_ = Scrub(what, impl_->password);
  if (impl_->engine == Engine::kPostgresql && impl_->session) {
    if (pg::ConnectionBad(*impl_->session)) status = kConnectionLost;
    if (impl_->inTransaction) impl_->transactionAborted = true;
  }
  return status;
}

// ----- connection ------------------------------------------------------------

namespace {

std::string QuoteLibpq(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string PercentEncode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

Status Connection::Connect(const std::string& user, const std::string& password,
                           const std::string& service) {
  Disconnect();
  lastMessage_.clear();
  impl_->password = password;
  constexpr std::string_view kSqlite = "sqlite:";
  constexpr std::string_view kPostgres = "postgresql:";
  const Status status = Guard([&]() -> Status {
    if (service.rfind(kSqlite, 0) == 0) {
      impl_->engine = Engine::kSqlite;
      dialect_ = Dialect(Engine::kSqlite);
      std::string folder = service.substr(kSqlite.size());
      if (folder.empty()) folder = ".";
      const std::string system = folder + "/QVSYSTEM.db";
      if (!std::filesystem::is_regular_file(system)) {
        return Failed(kBadConnectSetting, "database file not found: " + system);
      }
      impl_->sqliteFolder = folder;
      impl_->session =
          std::make_unique<soci::session>(*soci::factory_sqlite3(), "db=:memory: timeout=30");
      std::string path = system;
      *impl_->session << "ATTACH DATABASE :b0 AS qvsystem", soci::use(path);
      *impl_->session << "PRAGMA qvsystem.cache_size=-262144";
      currentSchema_ = "QVSYSTEM";
      return kOk;
    }
    if (service.rfind(kPostgres, 0) == 0 && pg::Factory() != nullptr) {
      impl_->engine = Engine::kPostgresql;
      dialect_ = Dialect(Engine::kPostgresql);
      std::string target = service.substr(kPostgres.size());
      const bool uri = target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
      if (uri) {
        std::string sep = target.find('?') == std::string::npos ? "?" : "&";
        if (!user.empty()) target += sep + "user=" + PercentEncode(user), sep = "&";
        if (!password.empty()) target += sep + "password=" + PercentEncode(password);
      } else {
        if (!user.empty()) target += " user=" + QuoteLibpq(user);
        if (!password.empty()) target += " password=" + QuoteLibpq(password);
      }
      impl_->session = std::make_unique<soci::session>(*pg::Factory(), target);
      *impl_->session << "SET client_encoding TO 'UTF8'";
      currentSchema_.clear();
      return kOk;
    }
    return Failed(kBadConnectSetting, service.empty()
                                          ? std::string("no database service name configured")
                                          : "database service not supported by this build: " +
                                                service.substr(0, service.find(':')));
  });
  if (status != kOk) impl_->session.reset();
  if (status != kEngineError) return status;
  // SOCI reports a failed connect without a code: tell refused logins from
  // unreachable servers by the engine's text.
  return lastMessage_.find("authentication") != std::string::npos ? kLoginDenied : kCannotConnect;
}

void Connection::Disconnect() {
  // Statements first: destroying one after its session is gone is undefined.
  impl_->statements.clear();
  ++generation_;
  impl_->openStreams = 0;
  impl_->inTransaction = false;
  impl_->transactionAborted = false;
  impl_->lookupSavepoint = false;
  impl_->attachedTenant.clear();
  try {
    impl_->session.reset();
  } catch (...) {
  }
  currentSchema_.clear();
}

bool Connection::connected() const { return impl_->session != nullptr; }

long long Connection::BackendId() {
  if (!impl_->session || impl_->engine != Engine::kPostgresql) return -1;
  return pg::BackendPid(*impl_->session);
}

Status Connection::Execute(const std::string& sql) {
  lastMessage_.clear();
  if (!impl_->session) return Failed(kNotConnected, "not connected");
  return Guard([&]() -> Status {
    *impl_->session << sql;
    return kOk;
  });
}

Status Connection::SetSchema(const std::string& schema) {
  lastMessage_.clear();
  if (!IsPlainIdentifier(schema)) {
    lastMessage_ = "schema name is not a plain identifier";
    return kInvalidSchemaName;
  }
  if (!impl_->session) return Failed(kNotConnected, "not connected");
  return Guard([&]() -> Status {
    std::string upper = schema;
    UpperCase(upper);
    if (impl_->engine == Engine::kSqlite) {
      // Statements left active on the tenant file would block DETACH.
      for (auto& [id, stmt] : impl_->statements) {
        if (stmt->main && stmt->state != State::kOpen) {
          auto* be = static_cast<soci::sqlite3_statement_backend*>(stmt->main->get_backend());
          if (be != nullptr && be->stmt_ != nullptr) sqlite_api::sqlite3_reset(be->stmt_);
        }
      }
      if (!impl_->attachedTenant.empty()) {
        *impl_->session << "DETACH DATABASE " + impl_->attachedTenant;
        impl_->attachedTenant.clear();
      }
      currentSchema_ = upper;
      if (upper == "QVSYSTEM") return kOk;
      std::string path = impl_->sqliteFolder + "/" + upper + ".db";
      if (!std::filesystem::is_regular_file(path)) {
        return Failed(kInvalidSchemaName, "schema " + upper + " not found: " + path);
      }
      *impl_->session << "ATTACH DATABASE :b0 AS " + upper, soci::use(path);
      *impl_->session << "PRAGMA " + upper + ".cache_size=-262144";
      impl_->attachedTenant = upper;
      return kOk;
    }
    int found = 0;
    std::string lower = schema;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *impl_->session << "SELECT count(*) FROM pg_namespace WHERE nspname = :b0", soci::use(lower),
        soci::into(found);
    *impl_->session << dialect_.SetSchemaStatement(schema);
    currentSchema_ = upper;
    if (found == 0) return Failed(kInvalidSchemaName, "schema " + schema + " does not exist");
    return kOk;
  });
}

// ----- statements --------------------------------------------------------------

Status Connection::Prepare(const std::string& sql, std::vector<Column> columns,
                           std::vector<BindValue> bindTypes, Mode mode, Query& query) {
  query = Query();
  lastMessage_.clear();
  if (!impl_->session) return Failed(kNotConnected, "not connected");
  return Guard([&]() -> Status {
    auto stmt = std::make_unique<Stmt>();
    stmt->sql = sql;
    stmt->columns = std::move(columns);
    stmt->bindTypes = std::move(bindTypes);
    stmt->mode = mode;
    const std::size_t n = stmt->columns.size();
    stmt->textOut.resize(n);
    stmt->intOut.resize(n);
    stmt->doubleOut.resize(n);
    stmt->indicators.resize(n);
    const int id = impl_->nextId++;
    const bool pgStream = impl_->engine == Engine::kPostgresql && mode == Mode::kStream;
    ResizeOutputs(*stmt, BatchOf(*stmt));
    if (pgStream) {
      stmt->cursorName = Format("sstkez_c%d", id);
      stmt->main = std::make_unique<soci::statement>(*impl_->session);
      BindInputs(*stmt, *stmt->main);
      stmt->main->alloc();
      stmt->main->prepare("DECLARE " + stmt->cursorName + " NO SCROLL CURSOR FOR " + sql);
      stmt->main->define_and_bind();
      stmt->fetch = std::make_unique<soci::statement>(*impl_->session);
      BindOutputs(*stmt, *stmt->fetch);
      stmt->fetch->alloc();
      stmt->fetch->prepare(Format("FETCH %zu FROM %s", kStreamBatch, stmt->cursorName.c_str()));
      stmt->fetch->define_and_bind();
    } else {
      stmt->main = std::make_unique<soci::statement>(*impl_->session);
      BindOutputs(*stmt, *stmt->main);
      BindInputs(*stmt, *stmt->main);
      stmt->main->alloc();
      stmt->main->prepare(sql);
      stmt->main->define_and_bind();
    }
    impl_->statements[id] = std::move(stmt);
    query.conn_ = this;
    query.id_ = id;
    query.generation_ = generation_;
    return kOk;
  });
}

Status Connection::OpenQuery(int id, unsigned generation, const Binds& binds) {
  lastMessage_.clear();
  if (generation != generation_ || !impl_->session) return Failed(kNotConnected, "not connected");
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return Failed(kNotConnected, "statement released");
  Stmt& s = *it->second;
  CloseQuery(id, generation);
  if (!StoreBinds(s, binds)) return Failed(kInvalidNumber, "bind values do not match the query");
  const Status status = Guard([&]() -> Status {
    s.position = 0;
    s.available = 0;
    s.lastBatch = false;
    if (impl_->engine == Engine::kPostgresql && s.mode == Mode::kStream) {
      if (!impl_->inTransaction) {
        *impl_->session << "BEGIN TRANSACTION READ ONLY";
        impl_->inTransaction = true;
        impl_->transactionAborted = false;
      }
      s.main->execute(true);
      s.declared = true;
      ++impl_->openStreams;
      // A rollback to a savepoint set before this cursor would close it.
      impl_->lookupSavepoint = false;
    } else {
      if (s.mode == Mode::kTolerant && impl_->inTransaction && !impl_->transactionAborted &&
          impl_->engine == Engine::kPostgresql) {
        // One savepoint after the newest cursor serves every tolerant lookup
        // until the next cursor opens: a failed lookup rolls back to it.
        if (!impl_->lookupSavepoint) {
          *impl_->session << "SAVEPOINT sstkez_lookup";
          impl_->lookupSavepoint = true;
        }
        s.savepoint = true;
      }
      if (s.mode == Mode::kStream) {
        // One read transaction while a stream is open: the per-row lookups
        // inside it then keep their pages instead of locking and re-reading
        // the files for every statement.
        if (!impl_->inTransaction) {
          *impl_->session << "BEGIN";
          impl_->inTransaction = true;
        }
        s.inTransaction = true;
        ++impl_->openStreams;
      }
      ResizeOutputs(s, BatchOf(s));
      const bool got = s.main->execute(true);
      s.available = got ? RowsInOutputs(s) : 0;
      s.lastBatch = !got;
    }
    s.state = State::kOpen;
    return kOk;
  });
  if (status != kOk && s.savepoint) {
    // Undo the failed lookup so that the open cursors stay usable.
    try {
      *impl_->session << "ROLLBACK TO SAVEPOINT sstkez_lookup";
      impl_->transactionAborted = false;
    } catch (const std::exception&) {
    }
    s.savepoint = false;
    s.state = State::kClosed;
  }
  if (status != kOk || s.mode != Mode::kBuffered) return status;

  // Read the whole result now; the rows and the final status are replayed.
  s.buffered.clear();
  s.bufferedStatus.clear();
  for (;;) {
    Row row;
    const Status st = FetchRaw(s, row);
    if (st != kOk && st != kNullNoIndicator) {
      s.bufferedFinal = st;
      break;
    }
    s.buffered.push_back(std::move(row));
    s.bufferedStatus.push_back(st);
  }
  if (impl_->engine == Engine::kSqlite) {
    auto* be = static_cast<soci::sqlite3_statement_backend*>(s.main->get_backend());
    if (be != nullptr && be->stmt_ != nullptr) sqlite_api::sqlite3_reset(be->stmt_);
  }
  s.state = State::kOpen;
  return kOk;
}

Status Connection::FetchRaw(Stmt& s, Row& row) {
  return Guard([&]() -> Status {
    for (;;) {
      if (s.position < s.available) return RowFrom(s, s.position++, row);
      if (s.lastBatch) {
        s.state = State::kEnd;
        return kNoData;
      }
      ResizeOutputs(s, BatchOf(s));
      if (impl_->engine == Engine::kPostgresql && s.mode == Mode::kStream) {
        const bool got = s.fetch->execute(true);
        s.available = got ? RowsInOutputs(s) : 0;
        if (s.available < kStreamBatch) s.lastBatch = true;
      } else {
        const bool got = s.main->fetch();
        s.available = got ? RowsInOutputs(s) : 0;
        if (!got) s.lastBatch = true;
      }
      s.position = 0;
    }
  });
}

Status Connection::FetchQuery(int id, unsigned generation, Row& row) {
  lastMessage_.clear();
  if (generation != generation_ || !impl_->session) return Failed(kNotConnected, "not connected");
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return Failed(kNotConnected, "statement released");
  Stmt& s = *it->second;
  if (s.state != State::kOpen) return kFetchOutOfSequence;
  if (s.mode != Mode::kBuffered) {
    const Status status = FetchRaw(s, row);
    if (IsError(status)) s.state = State::kEnd;
    return status;
  }
  if (!s.buffered.empty()) {
    row = std::move(s.buffered.front());
    const Status status = s.bufferedStatus.front();
    s.buffered.pop_front();
    s.bufferedStatus.pop_front();
    return status;
  }
  s.state = State::kEnd;
  return s.bufferedFinal;
}

void Connection::CloseQuery(int id, unsigned generation) {
  if (generation != generation_ || !impl_->session) return;
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return;
  Stmt& s = *it->second;
  s.buffered.clear();
  s.bufferedStatus.clear();
  if (s.declared) {
    s.declared = false;
    try {
      if (!impl_->transactionAborted) *impl_->session << "CLOSE " + s.cursorName;
    } catch (const std::exception&) {
      impl_->transactionAborted = true;
    }
    if (--impl_->openStreams <= 0) {
      impl_->openStreams = 0;
      try {
        *impl_->session << (impl_->transactionAborted ? "ROLLBACK" : "COMMIT");
      } catch (const std::exception&) {
      }
      impl_->inTransaction = false;
      impl_->transactionAborted = false;
      impl_->lookupSavepoint = false;
    }
  } else if (s.savepoint) {
    s.savepoint = false;
  } else if (impl_->engine == Engine::kSqlite && s.main && s.state != State::kClosed) {
    auto* be = static_cast<soci::sqlite3_statement_backend*>(s.main->get_backend());
    if (be != nullptr && be->stmt_ != nullptr) sqlite_api::sqlite3_reset(be->stmt_);
  }
  if (s.inTransaction) {
    s.inTransaction = false;
    if (--impl_->openStreams <= 0) {
      impl_->openStreams = 0;
      impl_->inTransaction = false;
      try {
        *impl_->session << "COMMIT";
      } catch (const std::exception&) {
      }
    }
  }
  s.state = State::kClosed;
  s.position = s.available = 0;
}

void Connection::ReleaseQuery(int id, unsigned generation) {
  if (generation != generation_) return;
  CloseQuery(id, generation);
  impl_->statements.erase(id);
}

// ----- Query -------------------------------------------------------------------

Query::~Query() {
  if (conn_ != nullptr) conn_->ReleaseQuery(id_, generation_);
}

Query::Query(Query&& other) noexcept
    : conn_(other.conn_), id_(other.id_), generation_(other.generation_) {
  other.conn_ = nullptr;
}

Query& Query::operator=(Query&& other) noexcept {
  if (this != &other) {
    if (conn_ != nullptr) conn_->ReleaseQuery(id_, generation_);
    conn_ = other.conn_;
    id_ = other.id_;
    generation_ = other.generation_;
    other.conn_ = nullptr;
  }
  return *this;
}

Status Query::Open(const Binds& binds) {
  if (conn_ == nullptr) return kNotConnected;
  return conn_->OpenQuery(id_, generation_, binds);
}

Status Query::Fetch(Row& row) {
  if (conn_ == nullptr) return kFetchOutOfSequence;
  return conn_->FetchQuery(id_, generation_, row);
}

Status Query::Close() {
  if (conn_ != nullptr) conn_->CloseQuery(id_, generation_);
  return kOk;
}

Status Query::ReadOne(const Binds& binds, Row& row) {
  Status status = Open(binds);
  if (status != kOk) return status;
  status = Fetch(row);
  if (status == kOk || status == kNullNoIndicator) {
    Row extra;
    const Status next = Fetch(extra);
    if (next == kOk || next == kNullNoIndicator) {
      status = kTooManyRows;
      conn_->lastMessage_ = "single-row query returned more than one row";
    } else if (next != kNoData) {
      status = next;
    }
  }
  Close();
  return status;
}

}  // namespace sstkez::db
