#include <cmath>
#include <memory>

#include "db/sqlite/backend.h"

namespace sstkez::db::sqlite {

namespace {

struct SqliteStatement : EngineStatement {
  ~SqliteStatement() override { sqlite3_finalize(stmt); }
  sqlite3_stmt* stmt = nullptr;
  bool done = false;  // the last step reached the end of the rows
};

SqliteStatement* Native(const Stmt& s) { return static_cast<SqliteStatement*>(s.engine.get()); }

// One row's values into the outputs at `k`. Numbers are read from the
// engine's text of the value (a REAL 0.1+0.2 has the text "0.3", and reads
// as 0.3).
void ReadRow(Stmt& s, sqlite3_stmt* stmt, std::size_t k) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const int column = static_cast<int>(i);
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) {
      s.nulls[i][k] = 1;
      continue;
    }
    s.nulls[i][k] = 0;
    if (storage == SQLITE_INTEGER && s.columns[i].type != ColumnType::kText) {
      // An integer's text is its decimal digits, which read back as the
      // integer itself (and as the nearest double): no text is needed.
      const sqlite3_int64 integer = sqlite3_column_int64(stmt, column);
      if (s.columns[i].type == ColumnType::kInt) {
        s.intOut[i][k] = integer;
      } else {
        s.doubleOut[i][k] = static_cast<double>(integer);
      }
      continue;
    }
    if (storage == SQLITE_FLOAT && s.columns[i].type == ColumnType::kDouble) {
      // A whole number below 1e15 has the text "<digits>.0", which reads
      // back as the number itself (a negative zero's text is "0.0"); others
      // are read from their text.
      const double real = sqlite3_column_double(stmt, column);
      if (std::fabs(real) < 1e15 && std::trunc(real) == real) {
        s.doubleOut[i][k] = real == 0 ? 0.0 : real;
        continue;
      }
    }
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const char* text = raw != nullptr ? raw : "";
    switch (s.columns[i].type) {
      case ColumnType::kText:
        s.textOut[i][k].assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
        break;
      case ColumnType::kInt:
        s.intOut[i][k] = IntegerFrom(s, i, text);
        break;
      case ColumnType::kDouble:
        s.doubleOut[i][k] = RealFrom(s, i, text);
        break;
    }
  }
}

}  // namespace

void SqliteBackend::Prepare(Stmt& s) {
  auto native = std::make_unique<SqliteStatement>();
  const int rc = sqlite3_prepare_v2(db_, s.sql.c_str(), static_cast<int>(s.sql.size() + 1),
                                    &native->stmt, nullptr);
  if (rc != SQLITE_OK) Throw(rc);
  if (native->stmt == nullptr) throw EngineError("empty statement", "", SQLITE_MISUSE);
  if (static_cast<std::size_t>(sqlite3_column_count(native->stmt)) < s.columns.size()) {
    throw EngineError("the query returns fewer columns than it is read with", "", SQLITE_RANGE);
  }
  SizeInputs(s);
  s.engine = std::move(native);
}

void SqliteBackend::Open(Stmt& s) {
  if (s.mode == Mode::kStream) {
    // One read transaction while a stream is open: the per-row lookups
    // inside it then keep their pages instead of locking and re-reading
    // the files for every statement.
    if (!inTransaction_) {
      Exec("BEGIN");
      inTransaction_ = true;
    }
    s.inTransaction = true;
    ++openStreams_;
  }
  SqliteStatement& native = *Native(s);
  sqlite3_reset(native.stmt);
  native.done = false;
  std::size_t t = 0, n = 0, d = 0;
  for (std::size_t i = 0; i < s.bindTypes.size(); ++i) {
    const int position = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::string>(s.bindTypes[i])) {
      const std::string& text = s.textBinds[t++];
      rc = sqlite3_bind_text(native.stmt, position, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
    } else if (std::holds_alternative<long long>(s.bindTypes[i])) {
      rc = sqlite3_bind_int64(native.stmt, position, s.intBinds[n++]);
    } else {
      rc = sqlite3_bind_double(native.stmt, position, s.doubleBinds[d++]);
    }
    if (rc != SQLITE_OK) Throw(rc);
  }
  s.available = Step(s);
  s.lastBatch = native.done;
}

bool SqliteBackend::FetchBatch(Stmt& s) {
  if (Native(s)->done) {
    s.available = 0;
    return false;
  }
  s.available = Step(s);
  return s.available > 0;
}

void SqliteBackend::Close(Stmt& s) {
  if (s.state != StmtState::kClosed) Reset(s);
  if (s.inTransaction) {
    s.inTransaction = false;
    if (--openStreams_ <= 0) {
      openStreams_ = 0;
      inTransaction_ = false;
      Exec("COMMIT");
    }
  }
}

void SqliteBackend::Reset(Stmt& s) {
  if (const SqliteStatement* native = Native(s)) sqlite3_reset(native->stmt);
}

std::size_t SqliteBackend::Step(Stmt& s) {
  SqliteStatement& native = *Native(s);
  const std::size_t batch = BatchOf(s);
  ResizeOutputs(s, batch);
  std::size_t rows = 0;
  while (rows < batch) {
    const int rc = sqlite3_step(native.stmt);
    if (rc == SQLITE_DONE) {
      native.done = true;
      break;
    }
    if (rc != SQLITE_ROW) {
      native.done = true;
      Throw(rc);
    }
    ReadRow(s, native.stmt, rows++);
  }
  return rows;
}

}  // namespace sstkez::db::sqlite
