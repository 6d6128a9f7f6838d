/*
 * Prepares statements, binds their inputs and output buffers, and copies fetched rows into a Stmt.
 * Fetch needs both BindColumns and Execute done before it, and reads from the buffers that
 * BindColumns laid out. The driver keeps raw addresses of the buffers, of fetched_ and of the
 * parameter lengths, so a Prepared must stay in one place while in use. Between uses PreparedCache
 * holds it under its text, and a Lease hands it back there when destroyed.
 */
#include "db/odbc/statement.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "db/odbc/diagnostics.h"
#include "db/placeholders.h"

namespace sstkez::db::odbc {

namespace {

constexpr std::size_t kUnboundedChars = 1024;  // a text column of no declared width
constexpr std::size_t kMaxBufferedChars = 8000;
constexpr std::size_t kBigintChars = 21;           // "-9223372036854775808"
constexpr std::size_t kMaxArrayBytes = 16u << 20;  // one row array's buffers at most

}  // namespace

Prepared::Prepared(SQLHDBC dbc, const std::string& sql, Counters& counters)
    : sql_(sql), counters_(counters) {
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_), SQL_HANDLE_DBC, dbc,
        "allocating a statement");
  std::string text = PositionalPlaceholders(sql, PlaceholderStyle::kQuestionMark);
  const SQLRETURN rc = SQLPrepare(handle_, reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLINTEGER>(text.size()));
  if (!SQL_SUCCEEDED(rc)) {
    // The record is read before the handle is freed, which discards it. The handle is freed here
    // because the destructor does not run for an object whose constructor throws.
    Error error = ErrorOf(SQL_HANDLE_STMT, handle_, "preparing a statement");
    SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    throw error;
  }
  ++counters_.prepared;
  ++counters_.preparedTexts[sql];
}

Prepared::~Prepared() {
  if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

// A key for the binding: 100 rows of one column with type number 0 and capacity 40 give "100
// 0:40".
std::string Prepared::Layout(const Stmt& s, std::size_t rows) const {
  std::string layout = std::to_string(rows);
  for (const Column& column : s.columns) {
    layout += Format(" %d:%zu", static_cast<int>(column.type), column.capacity);
  }
  return layout;
}

void Prepared::BindColumns(const Stmt& s, std::size_t rows, bool bigintAsText) {
  std::string layout = Layout(s, rows);
  if (layout == layout_) return;
  // Cleared until all is bound again, so that after a failure half-way the next call does not take
  // the binding for complete.
  layout_.clear();
  // The driver must let go of the old buffers before they are freed below.
  Check(SQLFreeStmt(handle_, SQL_UNBIND), SQL_HANDLE_STMT, handle_, "unbinding columns");
  buffers_.clear();
  buffers_.resize(s.columns.size());
  std::size_t rowBytes = 0;
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    Buffer& b = buffers_[i];
    switch (s.columns[i].type) {
      case ColumnType::kText: {
        // Values arrive in UTF-8 while the driver counts characters: room for
        // 4 bytes a character, for the characters kept (the column's when all
        // are kept). A longer value arrives cut by the driver. Only a column
        // kept whole is described, and not for its nullability: psqlODBC
        // describes a statement before its execution in round trips of its
        // own, and reads a column's nullability from the catalog.
        std::size_t chars = s.columns[i].capacity;
        if (chars == 0) {
          SQLULEN size = 0;
          Check(SQLDescribeCol(handle_, static_cast<SQLUSMALLINT>(i + 1), nullptr, 0, nullptr,
                               nullptr, &size, nullptr, nullptr),
                SQL_HANDLE_STMT, handle_, "describing a column");
          // A size of 0 means the driver does not know the width; a known one is capped.
          chars = size == 0 ? kUnboundedChars : std::min<std::size_t>(size, kMaxBufferedChars);
        }
        b.cType = SQL_C_CHAR;
        // 20 characters take 81 bytes, the last for the terminator.
        b.width = 4 * chars + 1;
        break;
      }
      case ColumnType::kInt:
        b.cType = bigintAsText ? SQL_C_CHAR : SQL_C_SBIGINT;
        b.width = bigintAsText ? kBigintChars + 1 : sizeof(long long);
        break;
      case ColumnType::kDouble:
        b.cType = SQL_C_DOUBLE;
        b.width = sizeof(double);
        break;
    }
    // The sum limits the rows a buffer is made for: one text column of 8000 characters takes 32001
    // bytes a row, so at most 524 rows fit in 16 MiB.
    rowBytes += b.width;
  }
  // Wide rows take fewer at a time.
  if (rowBytes > 0) rows = std::max<std::size_t>(1, std::min(rows, kMaxArrayBytes / rowBytes));
  Check(SQLSetStmtAttr(handle_, SQL_ATTR_ROW_BIND_TYPE,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_BIND_BY_COLUMN)), 0),
        SQL_HANDLE_STMT, handle_, "setting the row binding");
  Check(SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_HANDLE_STMT, handle_,
        "setting the rows fetched");
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    b.data.reset(new char[b.width * rows]);
    b.lengths.assign(rows, 0);
    Check(SQLBindCol(handle_, static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.get(),
                     static_cast<SQLLEN>(b.width), b.lengths.data()),
          SQL_HANDLE_STMT, handle_, "binding a column");
  }
  layout_ = std::move(layout);
}

// Each type has its own bind vector and counter: text, integer, text take textBinds[0],
// intBinds[0], textBinds[1]. The driver reads the bound addresses only at SQLExecute, so the
// vectors of the Stmt must not change before that.
void Prepared::Execute(const Stmt& s, bool bigintAsText) {
  // A statement cannot be executed again while its cursor is open.
  CloseCursor();
  const std::size_t n = s.bindTypes.size();
  paramLengths_.assign(n, 0);
  paramTexts_.clear();
  // Reserved so that push_back does not move texts whose addresses are already bound.
  paramTexts_.reserve(n);
  std::size_t t = 0, k = 0, d = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto position = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc = SQL_SUCCESS;
    if (std::holds_alternative<std::string>(s.bindTypes[i])) {
      const std::string& text = s.textBinds[t++];
      paramLengths_[i] = static_cast<SQLLEN>(text.size());
      rc = SQLBindParameter(handle_, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                            std::max<SQLULEN>(text.size(), 1), 0, const_cast<char*>(text.data()),
                            paramLengths_[i], &paramLengths_[i]);
    } else if (std::holds_alternative<long long>(s.bindTypes[i])) {
      const long long& value = s.intBinds[k++];
      if (bigintAsText) {
        paramTexts_.push_back(std::to_string(value));
        std::string& text = paramTexts_.back();
        paramLengths_[i] = static_cast<SQLLEN>(text.size());
        rc = SQLBindParameter(handle_, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC,
                              kBigintChars, 0, text.data(), paramLengths_[i], &paramLengths_[i]);
      } else {
        rc = SQLBindParameter(handle_, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              const_cast<long long*>(&value), 0, &paramLengths_[i]);
      }
    } else {
      const double& value = s.doubleBinds[d++];
      rc = SQLBindParameter(handle_, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                            const_cast<double*>(&value), 0, &paramLengths_[i]);
    }
    Check(rc, SQL_HANDLE_STMT, handle_, "binding a parameter");
  }
  ++counters_.executed;
  // Set before the call, so that a failed execution is also closed before the next one.
  cursorOpen_ = true;
  Check(SQLExecute(handle_), SQL_HANDLE_STMT, handle_, "executing a statement");
}

std::size_t Prepared::Fetch(Stmt& s) {
  fetched_ = 0;
  const SQLRETURN rc = SQLFetchScroll(handle_, SQL_FETCH_NEXT, 0);
  if (rc == SQL_NO_DATA) return 0;
  Check(rc, SQL_HANDLE_STMT, handle_, "fetching rows");
  const std::size_t rows = static_cast<std::size_t>(fetched_);
  // A short last fetch does not shrink the outputs; entries past the returned count keep older
  // values.
  ResizeOutputs(s, std::max(rows, RowsInOutputs(s)));
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    const Buffer& b = buffers_[i];
    for (std::size_t k = 0; k < rows; ++k) {
      const SQLLEN length = b.lengths[k];
      if (length == SQL_NULL_DATA) {
        // The value itself is left as it was, so the null flag must be read first.
        s.nulls[i][k] = 1;
        continue;
      }
      s.nulls[i][k] = 0;
      // With a width of 81, row 2 starts at byte 162.
      const char* value = b.data.get() + k * b.width;
      if (b.cType == SQL_C_SBIGINT) {
        std::memcpy(&s.intOut[i][k], value, sizeof(long long));
      } else if (b.cType == SQL_C_DOUBLE) {
        std::memcpy(&s.doubleOut[i][k], value, sizeof(double));
      } else {
        // The driver's length where the value fits, else as far as it wrote.
        const std::size_t room = b.width - 1;
        // A cut value reports its full length or a negative SQL_NO_TOTAL: with room for 80 bytes
        // and 200 reported, strnlen measures what was written.
        const std::size_t size = length >= 0 && static_cast<std::size_t>(length) <= room
                                     ? static_cast<std::size_t>(length)
                                     : strnlen(value, room);
        // A character buffer holds either a text column or an integer that travelled as text,
        // which is parsed here.
        if (s.columns[i].type == ColumnType::kText) {
          s.textOut[i][k].assign(value, size);
        } else {
          s.intOut[i][k] = IntegerFrom(s, i, std::string(value, size).c_str());
        }
      }
    }
  }
  return rows;
}

void Prepared::CloseCursor() {
  if (!cursorOpen_) return;
  cursorOpen_ = false;
  SQLFreeStmt(handle_, SQL_CLOSE);
}

// Takes the statement out of the cache, so that it is never lent twice at once; null when none is
// idle.
std::unique_ptr<Prepared> PreparedCache::Take(const std::string& sql) {
  const auto it = idle_.find(sql);
  if (it == idle_.end()) return nullptr;
  std::unique_ptr<Prepared> prepared = std::move(it->second);
  idle_.erase(it);
  return prepared;
}

void PreparedCache::Put(std::unique_ptr<Prepared> prepared) {
  // With keeping off, the argument is destroyed on return, which frees the handle.
  if (!keep_) return;
  prepared->CloseCursor();
  // The map has no order, so the one dropped is arbitrary, not the oldest.
  if (idle_.size() >= kMaxIdle) idle_.erase(idle_.begin());
  const std::string sql = prepared->sql();
  idle_.emplace(sql, std::move(prepared));
}

// The handles are forgotten, not freed, so a disconnect has to follow to release them.
void PreparedCache::Abandon() {
  for (auto& [sql, prepared] : idle_) prepared->Abandon();
  idle_.clear();
}

// Sharing the cache keeps it alive until the last lease is gone.
Lease::~Lease() {
  if (cache != nullptr && prepared != nullptr) cache->Put(std::move(prepared));
}

}  // namespace sstkez::db::odbc
