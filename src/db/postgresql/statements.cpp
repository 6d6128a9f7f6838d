#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include "base/text.h"
#include "db/postgresql/backend.h"

namespace sstkez::db::postgresql {

namespace {

// The type of boolean columns, read as 1 and 0 by integer outputs.
constexpr Oid kBoolOid = 16;

// A statement the server keeps prepared under `name` until the query that
// uses it is gone.
struct Prepared : EngineStatement {
  Prepared(std::string name, std::shared_ptr<std::vector<std::string>> unused)
      : name(std::move(name)), unused(std::move(unused)) {}
  ~Prepared() override { unused->push_back(name); }
  std::string name;
  std::shared_ptr<std::vector<std::string>> unused;
};

const Prepared* PreparedOf(const Stmt& s) { return static_cast<const Prepared*>(s.engine.get()); }

}  // namespace

void ReadBatch(Stmt& s, const PGresult* result, std::size_t rows) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const int column = static_cast<int>(i);
    const bool boolean = PQftype(result, column) == kBoolOid;
    for (std::size_t k = 0; k < rows; ++k) {
      const int row = static_cast<int>(k);
      if (PQgetisnull(result, row, column) != 0) {
        s.nulls[i][k] = 1;
        continue;
      }
      s.nulls[i][k] = 0;
      const char* text = PQgetvalue(result, row, column);
      switch (s.columns[i].type) {
        case ColumnType::kText:
          s.textOut[i][k].assign(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
          break;
        case ColumnType::kInt:
          s.intOut[i][k] = boolean ? (text[0] == 't' ? 1 : 0) : IntegerFrom(s, i, text);
          break;
        case ColumnType::kDouble:
          s.doubleOut[i][k] = RealFrom(s, i, text);
          break;
      }
    }
  }
}

void BindTexts(const Stmt& s, std::vector<std::string>& texts) {
  texts.clear();
  std::size_t t = 0, n = 0, d = 0;
  for (const BindValue& type : s.bindTypes) {
    if (std::holds_alternative<std::string>(type)) {
      texts.push_back(s.textBinds[t++]);
    } else if (std::holds_alternative<long long>(type)) {
      texts.push_back(std::to_string(s.intBinds[n++]));
    } else {
      texts.push_back(Format("%.17g", s.doubleBinds[d++]));
    }
  }
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  pointers.reserve(texts.size());
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

void PostgresqlBackend::CheckRows(const Stmt& s, const PGresult* result) const {
  if (!Fetched(result)) throw Failure(result);
  if (static_cast<std::size_t>(PQnfields(result)) < s.columns.size()) {
    throw EngineError("the query returns fewer columns than it is read with");
  }
}

void PostgresqlBackend::Prepare(Stmt& s) {
  SizeInputs(s);
  if (s.mode == Mode::kStream) {
    // Declared by libpq itself when opened: in one round trip with the
    // transaction's BEGIN, and without a statement prepared for one use;
    // nothing goes to the server before.
    s.cursorName = Format("sstkez_c%d", s.id);
    return;
  }
  Settle();
  DeallocateUnused();
  const std::string name = Format("sstkez_s%d", ++statementCount_);
  const std::string text = PositionalPlaceholders(s.sql, PlaceholderStyle::kDollarNumber);
  const Result result(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr), PQclear);
  if (!CommandOk(result.get())) throw Failure(result.get());
  s.engine = std::make_unique<Prepared>(name, unused_);
}

void PostgresqlBackend::Open(Stmt& s) {
  if (s.mode == Mode::kStream) {
    Declare(s);
    s.declared = true;
    ++openStreams_;
    // A rollback to a savepoint set before this cursor would close it.
    lookupSavepoint_ = false;
    return;
  }
  Settle();
  DeallocateUnused();
  UnderSavepoint(s);
  BindTexts(s, sentValues_);
  const std::vector<const char*> values = Pointers(sentValues_);
  const Result result(
      PQexecPrepared(conn_, PreparedOf(s)->name.c_str(), static_cast<int>(values.size()),
                     values.data(), nullptr, nullptr, 0),
      PQclear);
  ReadWhole(s, result.get());
}

void PostgresqlBackend::ReadWhole(Stmt& s, const PGresult* result) const {
  CheckRows(s, result);
  const auto rows = static_cast<std::size_t>(PQntuples(result));
  ResizeOutputs(s, rows);
  ReadBatch(s, result, rows);
  s.available = rows;
  s.lastBatch = true;
}

// Small and tolerant queries are sent in pipeline mode without waiting for
// the result, so that several can be under way; Settle reads them.
void PostgresqlBackend::Send(Stmt& s) {
  if (s.mode == Mode::kStream) {
    Settle();
    Open(s);
    return;
  }
  DeallocateUnused();
  // A savepoint is set synchronously, outside pipeline mode.
  if (s.mode == Mode::kTolerant && inTransaction_ && !aborted_ && !lookupSavepoint_) Settle();
  UnderSavepoint(s);
  BindTexts(s, sentValues_);
  const std::vector<const char*> values = Pointers(sentValues_);
  if (!Pipeline()) throw Failure(nullptr);
  if (PQsendQueryPrepared(conn_, PreparedOf(s)->name.c_str(), static_cast<int>(values.size()),
                          values.data(), nullptr, nullptr, 0) != 1) {
    throw Failure(nullptr);
  }
  s.sent = true;
  pending_.push_back({Pending::kSent, &s, 1});
  // The server answers without waiting for the pipeline's end.
  if (PQsendFlushRequest(conn_) != 1 || PQflush(conn_) != 0) throw Failure(nullptr);
}

void PostgresqlBackend::OpenFailed(Stmt& s) {
  Settle();
  if (!s.savepoint) return;
  // Undo the failed lookup so that the open cursors stay usable.
  s.savepoint = false;
  Exec("ROLLBACK TO SAVEPOINT sstkez_lookup");
  aborted_ = false;
}

void PostgresqlBackend::Undo(Stmt& s) {
  if (!s.savepoint) return;
  s.savepoint = false;
  try {
    Exec("ROLLBACK TO SAVEPOINT sstkez_lookup");
  } catch (const std::exception&) {
  }
}

bool PostgresqlBackend::FetchBatch(Stmt& s) {
  Settle();
  if (s.sent) {
    // The whole result came with Settle; only its failure is left.
    s.sent = false;
    if (s.sentError != nullptr) std::rethrow_exception(std::exchange(s.sentError, nullptr));
    return false;
  }
  if (!s.declared) return false;
  const std::string fetch = Format("FETCH %zu FROM %s", kStreamBatch, s.cursorName.c_str());
  Result result(nullptr, PQclear);
  std::string error;
  if (const auto ahead = aheads_.find(&s); ahead != aheads_.end()) {
    result = std::move(ahead->second.result);
    error = std::move(ahead->second.error);
    aheads_.erase(ahead);
  } else {
    result.reset(PQexec(conn_, fetch.c_str()));
  }
  if (!Fetched(result.get()) && !error.empty()) {
    EngineError failure = Failure(result.get());
    throw EngineError(error, failure.sqlstate());
  }
  CheckRows(s, result.get());
  ResizeOutputs(s, kStreamBatch);
  const auto rows = static_cast<std::size_t>(PQntuples(result.get()));
  ReadBatch(s, result.get(), rows);
  s.available = rows;
  if (s.readAhead && rows == kStreamBatch && !aborted_) SendAhead(s);
  return s.available == kStreamBatch;
}

void PostgresqlBackend::Close(Stmt& s) {
  // A cursor's end goes on in the pipeline after the work under way; a
  // query waits only for its own result, so that a lookup sent next joins
  // a batch read ahead.
  if (s.declared) {
    SettleWork();
  } else if (std::any_of(pending_.begin(), pending_.end(),
                         [&s](const Pending& p) { return p.stmt == &s; })) {
    Settle();
  }
  aheads_.erase(&s);
  s.sent = false;
  s.sentError = nullptr;
  if (s.declared) {
    s.declared = false;
    // The last cursor is closed by the commit that ends its transaction.
    // Neither waits: their results come with the next statement's, and a
    // failed close makes the server roll the transaction back at its end.
    if (!aborted_ && openStreams_ > 1) SendCommand("CLOSE " + s.cursorName);
    if (--openStreams_ <= 0) {
      openStreams_ = 0;
      inTransaction_ = false;
      lookupSavepoint_ = false;
      const bool aborted = aborted_;
      aborted_ = false;
      SendCommand(aborted ? "ROLLBACK" : "COMMIT");
    }
  } else if (s.savepoint) {
    s.savepoint = false;
  }
}

void PostgresqlBackend::UnderSavepoint(Stmt& s) {
  if (s.mode != Mode::kTolerant || !inTransaction_ || aborted_) return;
  // One savepoint after the newest cursor serves every tolerant lookup
  // until the next cursor opens: a failed lookup rolls back to it.
  if (!lookupSavepoint_) {
    Exec("SAVEPOINT sstkez_lookup");
    lookupSavepoint_ = true;
  }
  s.savepoint = true;
}

}  // namespace sstkez::db::postgresql
