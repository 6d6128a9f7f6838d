#include "db/client.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "base/text.h"
#include "db/backend.h"
#include "db/encoding.h"

namespace sstkez::db {

// ----- statement storage -------------------------------------------------------

std::size_t BatchOf(const Stmt& s) {
  return s.mode == Mode::kStream || s.mode == Mode::kBuffered ? kStreamBatch : kSmallBatch;
}

void ResizeOutputs(Stmt& s, std::size_t rows) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    switch (s.columns[i].type) {
      case ColumnType::kText:
        s.textOut[i].resize(rows);
        break;
      case ColumnType::kInt:
        s.intOut[i].resize(rows);
        break;
      case ColumnType::kDouble:
        s.doubleOut[i].resize(rows);
        break;
    }
    s.nulls[i].resize(rows);
  }
}

namespace {

// Frees the output vectors' storage; the next open sizes them again.
void ReleaseOutputs(Stmt& s) {
  const auto release = [](auto& columns) {
    for (auto& column : columns) {
      column.clear();
      column.shrink_to_fit();
    }
  };
  release(s.textOut);
  release(s.intOut);
  release(s.doubleOut);
  release(s.nulls);
}

}  // namespace

std::size_t RowsInOutputs(const Stmt& s) { return s.nulls.empty() ? 0 : s.nulls[0].size(); }

void SizeInputs(Stmt& s) {
  for (const BindValue& type : s.bindTypes) {
    if (std::holds_alternative<std::string>(type)) {
      s.textBinds.emplace_back();
    } else if (std::holds_alternative<long long>(type)) {
      s.intBinds.emplace_back();
    } else {
      s.doubleBinds.emplace_back();
    }
  }
}

namespace {

[[noreturn]] void Unconvertible(const Stmt& s, std::size_t column) {
  throw std::runtime_error("Cannot convert data for the parameter number " +
                           std::to_string(column + 1) + " while executing \"" + s.sql + "\".");
}

}  // namespace

long long IntegerFrom(const Stmt& s, std::size_t column, const char* text) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') Unconvertible(s, column);
  return value;
}

double RealFrom(const Stmt& s, std::size_t column, const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0') Unconvertible(s, column);
  return value;
}

// ----- what every engine does alike --------------------------------------------

namespace {

// Copies the values into the bind storage; false when a value's type does not
// match the prepared one.
bool StoreBinds(Stmt& s, const Binds& binds) {
  if (binds.size() != s.bindTypes.size()) return false;
  std::size_t t = 0, n = 0, d = 0;
  for (std::size_t i = 0; i < binds.size(); ++i) {
    if (binds[i].index() != s.bindTypes[i].index()) return false;
    if (const auto* text = std::get_if<std::string>(&binds[i])) {
      Cp1252ToUtf8(*text, s.textBinds[t++]);
    } else if (const auto* integer = std::get_if<long long>(&binds[i])) {
      s.intBinds[n++] = *integer;
    } else {
      s.doubleBinds[d++] = std::get<double>(binds[i]);
    }
  }
  return true;
}

long RowFrom(const Stmt& s, std::size_t k, Row& row) {
  long status = kOk;
  row.resize(s.columns.size());
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    // Reset in place: the text keeps its storage from the row before.
    Field& f = row[i];
    f.text.clear();
    f.integer = 0;
    f.real = 0;
    f.null = s.nulls[i][k] != 0;
    if (f.null) {
      if (!s.columns[i].indicator) status = kNullNoIndicator;
      continue;
    }
    switch (s.columns[i].type) {
      case ColumnType::kText: {
        Utf8ToCp1252(s.textOut[i][k], f.text);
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

// The engine's text as it may be logged: one line, any password setting in it
// masked. The password itself never enters a statement or a connect text the
// engine could repeat, so no other scrubbing is needed.
std::string Scrub(std::string text) {
  text = MaskSecrets(text);
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  TrimRight(text);
  return text;
}

}  // namespace

// ----- connection ----------------------------------------------------------------

namespace {
constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr std::string_view kPostgresPrefix = "postgresql:";
constexpr std::string_view kOdbcPrefix = "odbc:";
}  // namespace

bool IsOracleService(const std::string& service) {
  return !service.empty() && service.rfind(kSqlitePrefix, 0) != 0 &&
         service.rfind(kPostgresPrefix, 0) != 0 && service.rfind(kOdbcPrefix, 0) != 0;
}

namespace {

// Released statements kept prepared, at most this many.
constexpr std::size_t kKeptStatements = 32;

bool SameColumns(const std::vector<Column>& a, const std::vector<Column>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Column& x, const Column& y) {
    return x.type == y.type && x.capacity == y.capacity && x.indicator == y.indicator;
  });
}

bool SameBindTypes(const std::vector<BindValue>& a, const std::vector<BindValue>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const BindValue& x, const BindValue& y) { return x.index() == y.index(); });
}

}  // namespace

struct Connection::Impl {
  std::unique_ptr<Backend> backend;
  Statements statements;
  int nextId = 1;
  // Statements of released queries that the backend keeps prepared for a
  // later query of the same text, columns, bind types and mode; oldest first.
  std::deque<std::unique_ptr<Stmt>> kept;

  bool connected() const { return backend && backend->Connected(); }

  std::unique_ptr<Stmt> TakeKept(const std::string& sql, const std::vector<Column>& columns,
                                 const std::vector<BindValue>& bindTypes, Mode mode) {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      const Stmt& s = **it;
      if (s.mode == mode && s.sql == sql && SameColumns(s.columns, columns) &&
          SameBindTypes(s.bindTypes, bindTypes)) {
        std::unique_ptr<Stmt> found = std::move(*it);
        kept.erase(std::next(it).base());
        return found;
      }
    }
    return nullptr;
  }
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() { Disconnect(); }

template <class Body>
Status Connection::Guard(Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    if (!impl_->backend) return Failed(kEngineError, e.what());
    const Status status = impl_->backend->Classify(e);
    return Failed(status.code(), status.message());
  }
}

Status Connection::Failed(long code, const std::string& what) {
  if (impl_->connected()) code = impl_->backend->AfterFailure(code);
  return Status(code, Scrub(what));
}

Status Connection::Connect(const std::string& user, const std::string& password,
                           const std::string& service) {
  Disconnect();
  std::string target;
  if (service.rfind(kSqlitePrefix, 0) == 0) {
    impl_->backend = MakeSqliteBackend();
    target = service.substr(kSqlitePrefix.size());
  } else if (service.rfind(kPostgresPrefix, 0) == 0) {
    std::string error;
    impl_->backend = MakePostgresqlBackend(error);
    if (!impl_->backend) return Failed(kBadConnectSetting, error);
    target = service.substr(kPostgresPrefix.size());
  } else if (service.rfind(kOdbcPrefix, 0) == 0) {
    impl_->backend = MakeOdbcBackend();
    target = service.substr(kOdbcPrefix.size());
  } else if (IsOracleService(service)) {
    const char* driver = std::getenv(kOracleOdbcDriverSetting);
    impl_->backend = MakeOracleBackend(driver != nullptr ? driver : "");
    target = service;
  } else {
    return Failed(kBadConnectSetting, "no database service name configured");
  }
  impl_->backend->lockTimeout = lockTimeout_;
  Status status = Guard([&] { return impl_->backend->Connect(user, password, target); });
  if (status.ok()) {
    // Known now: over ODBC the engine is the one the driver reached.
    dialect_ = Dialect(impl_->backend->engine(), reference_);
    currentSchema_ = impl_->backend->InitialSchema();
    return status;
  }
  try {
    impl_->backend->Disconnect();
  } catch (...) {
  }
  // A failure the engine reported as a status rather than thrown.
  return Status(status.code(), Scrub(status.message()));
}

void Connection::Disconnect() {
  // Statements first: destroying one after its session is gone is undefined.
  if (impl_->connected()) impl_->backend->Settle();
  impl_->statements.clear();
  impl_->kept.clear();
  ++generation_;
  if (impl_->backend) {
    try {
      impl_->backend->Disconnect();
    } catch (...) {
    }
  }
  currentSchema_.clear();
}

bool Connection::connected() const { return impl_->connected(); }

void Connection::SetReference(bool reference) {
  reference_ = reference;
  dialect_ = Dialect(dialect_.engine(), reference_);
}

long long Connection::BackendId() const {
  return impl_->connected() ? impl_->backend->BackendId() : -1;
}

StatementCounts Connection::Counts() const {
  return impl_->backend ? impl_->backend->Counts() : StatementCounts();
}

Status Connection::SetSchema(const std::string& schema) {
  if (!IsPlainIdentifier(schema)) {
    return Status(kInvalidSchemaName, "schema name is not a plain identifier");
  }
  if (!impl_->connected()) return Failed(kNotConnected, "not connected");
  std::string upper = schema;
  UpperCase(upper);
  if (!impl_->backend->KeepsPreparedAcrossSchemas()) impl_->kept.clear();
  return Guard([&] {
    Status status = impl_->backend->SetSchema(schema, upper, impl_->statements);
    currentSchema_ = upper;
    return status;
  });
}

// ----- statements ------------------------------------------------------------------

Status Connection::Prepare(const std::string& sql, std::vector<Column> columns,
                           std::vector<BindValue> bindTypes, Mode mode, Query& query) {
  query = Query();
  if (!impl_->connected()) return Failed(kNotConnected, "not connected");
  if (mode != Mode::kStream && impl_->backend->KeepsPrepared()) {
    if (auto stmt = impl_->TakeKept(sql, columns, bindTypes, mode)) {
      const int id = impl_->nextId++;
      stmt->id = id;
      impl_->statements[id] = std::move(stmt);
      query.conn_ = this;
      query.id_ = id;
      query.generation_ = generation_;
      return kOk;
    }
  }
  return Guard([&]() -> Status {
    auto stmt = std::make_unique<Stmt>();
    stmt->id = impl_->nextId++;
    stmt->sql = sql;
    stmt->columns = std::move(columns);
    stmt->bindTypes = std::move(bindTypes);
    stmt->mode = mode;
    const std::size_t n = stmt->columns.size();
    stmt->textOut.resize(n);
    stmt->intOut.resize(n);
    stmt->doubleOut.resize(n);
    stmt->nulls.resize(n);
    ResizeOutputs(*stmt, BatchOf(*stmt));
    impl_->backend->Prepare(*stmt);
    const int id = stmt->id;
    impl_->statements[id] = std::move(stmt);
    query.conn_ = this;
    query.id_ = id;
    query.generation_ = generation_;
    return kOk;
  });
}

Status Connection::OpenQuery(int id, unsigned generation, const Binds& binds, bool send) {
  if (generation != generation_ || !impl_->connected())
    return Failed(kNotConnected, "not connected");
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return Failed(kNotConnected, "statement released");
  Stmt& s = *it->second;
  CloseQuery(id, generation);
  if (!StoreBinds(s, binds)) return Failed(kInvalidNumber, "bind values do not match the query");
  Backend& backend = *impl_->backend;
  const Status status = Guard([&]() -> Status {
    s.position = 0;
    s.available = 0;
    s.lastBatch = false;
    if (send && s.mode != Mode::kBuffered) {
      backend.Send(s);
    } else {
      backend.Open(s);
    }
    s.state = StmtState::kOpen;
    return kOk;
  });
  if (!status.ok()) {
    try {
      backend.OpenFailed(s);
    } catch (const std::exception&) {
    }
    s.state = StmtState::kClosed;
    s.failed = true;
  }
  if (!status.ok() || s.mode != Mode::kBuffered) return status;

  // Read the whole result now; the rows and the final status are replayed.
  s.buffered.clear();
  s.bufferedStatus.clear();
  for (;;) {
    Row row;
    Status st = Guard([&]() -> Status {
      for (;;) {
        if (s.position < s.available) return RowFrom(s, s.position++, row);
        if (s.lastBatch) return kNoData;
        s.lastBatch = !backend.FetchBatch(s);
        s.position = 0;
      }
    });
    if (st.code() != kOk && st.code() != kNullNoIndicator) {
      if (st.IsError()) s.failed = true;
      s.bufferedFinal = std::move(st);
      break;
    }
    s.buffered.push_back(std::move(row));
    s.bufferedStatus.push_back(st.code());
  }
  try {
    backend.Reset(s);
  } catch (const std::exception&) {
  }
  s.state = StmtState::kOpen;
  return kOk;
}

Status Connection::FetchQuery(int id, unsigned generation, Row& row) {
  if (generation != generation_ || !impl_->connected())
    return Failed(kNotConnected, "not connected");
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return Failed(kNotConnected, "statement released");
  Stmt& s = *it->second;
  if (s.state != StmtState::kOpen) return kFetchOutOfSequence;
  if (s.mode == Mode::kBuffered) {
    if (!s.buffered.empty()) {
      row = std::move(s.buffered.front());
      const long status = s.bufferedStatus.front();
      s.buffered.pop_front();
      s.bufferedStatus.pop_front();
      return status;
    }
    s.state = StmtState::kEnd;
    return s.bufferedFinal;
  }
  Backend& backend = *impl_->backend;
  Status status = Guard([&]() -> Status {
    for (;;) {
      if (s.position < s.available) return RowFrom(s, s.position++, row);
      if (s.lastBatch) return kNoData;
      s.lastBatch = !backend.FetchBatch(s);
      s.position = 0;
    }
  });
  if (status.code() == kNoData || status.IsError()) s.state = StmtState::kEnd;
  if (status.IsError()) s.failed = true;
  return status;
}

void Connection::CloseQuery(int id, unsigned generation) {
  if (generation != generation_ || !impl_->connected()) return;
  auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return;
  Stmt& s = *it->second;
  s.buffered.clear();
  s.bufferedStatus.clear();
  try {
    impl_->backend->Close(s);
  } catch (const std::exception&) {
  }
  s.state = StmtState::kClosed;
  s.position = s.available = 0;
}

void Connection::ReadAheadQuery(int id, unsigned generation) {
  if (generation != generation_ || !impl_->connected()) return;
  auto it = impl_->statements.find(id);
  if (it != impl_->statements.end() && it->second->mode == Mode::kStream) {
    it->second->readAhead = true;
  }
}

void Connection::ReleaseQuery(int id, unsigned generation) {
  if (generation != generation_) return;
  CloseQuery(id, generation);
  const auto it = impl_->statements.find(id);
  if (it == impl_->statements.end()) return;
  std::unique_ptr<Stmt> stmt = std::move(it->second);
  impl_->statements.erase(it);
  if (!impl_->connected() || !impl_->backend->KeepsPrepared() || stmt->mode == Mode::kStream ||
      stmt->engine == nullptr || stmt->failed) {
    return;
  }
  ReleaseOutputs(*stmt);
  impl_->kept.push_back(std::move(stmt));
  if (impl_->kept.size() > kKeptStatements) impl_->kept.pop_front();
}

// ----- Query -----------------------------------------------------------------------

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

Status Query::Send(const Binds& binds) {
  if (conn_ == nullptr) return kNotConnected;
  return conn_->OpenQuery(id_, generation_, binds, true);
}

Status Query::Fetch(Row& row) {
  if (conn_ == nullptr) return kFetchOutOfSequence;
  return conn_->FetchQuery(id_, generation_, row);
}

Status Query::Next(Row& row, FetchRule rule) {
  Status status = Fetch(row);
  if (status.code() == kNoData) return status;
  if (status.code() == kFetchOutOfSequence && rule.endOnOutOfSequence) return kNoData;
  if (status.code() == kNullNoIndicator && rule.acceptNull) return kOk;
  return status;
}

void Query::Close() {
  if (conn_ != nullptr) conn_->CloseQuery(id_, generation_);
}

void Query::ReadAhead() {
  if (conn_ != nullptr) conn_->ReadAheadQuery(id_, generation_);
}

Status Query::ReadOne(const Binds& binds, Row& row) {
  Status status = Open(binds);
  if (!status.ok()) return status;
  status = Fetch(row);
  if (status.code() == kOk || status.code() == kNullNoIndicator) {
    Row extra;
    Status next = Fetch(extra);
    if (next.code() == kOk || next.code() == kNullNoIndicator) {
      status = Status(kTooManyRows, "single-row query returned more than one row");
    } else if (next.code() != kNoData) {
      status = std::move(next);
    }
  }
  Close();
  return status;
}

Status OpenQuery(Connection& connection, Query& query, const std::string& sql,
                 std::vector<Column> columns, const Binds& binds, Mode mode) {
  if (!query.valid()) {
    Status status = connection.Prepare(sql, std::move(columns), binds, mode, query);
    if (!status.ok()) return status;
  }
  return query.Open(binds);
}

}  // namespace sstkez::db
