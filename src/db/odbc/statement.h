// Prepared ODBC statements: one handle per statement text, bound to column
// buffers that take a row array per fetch, and kept by the connection for
// the next query of the same text.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/backend.h"
#include "db/odbc/api.h"

namespace sstkez::db::odbc {

// How the statements of one connection were run.
struct Counters {
  long long prepared = 0;
  long long executed = 0;
  std::map<std::string, long long> preparedTexts;  // preparations by statement text
};

// One prepared statement handle and the buffers bound to its columns.
class Prepared {
 public:
  Prepared(SQLHDBC dbc, const std::string& sql, Counters& counters);
  ~Prepared();
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  const std::string& sql() const { return sql_; }
  SQLHSTMT handle() const { return handle_; }
  // Leaves the handle to the disconnect, which frees it without the round
  // trip psqlODBC spends on a prepared statement freed on its own.
  void Abandon() { handle_ = SQL_NULL_HSTMT; }

  // Binds buffers for the columns of `s`, `rows` rows at a time (again only
  // when the columns or the rows differ from the last binding). `bigintAsText`:
  // integers travel as texts (Oracle's driver has no 64-bit integers).
  void BindColumns(const Stmt& s, std::size_t rows, bool bigintAsText);
  // Executes with the bind values of `s`.
  void Execute(const Stmt& s, bool bigintAsText);
  // Fetches the next row array into the outputs of `s`; the rows read.
  std::size_t Fetch(Stmt& s);
  // Ends the current result.
  void CloseCursor();

 private:
  struct Buffer {
    SQLSMALLINT cType = SQL_C_CHAR;
    std::size_t width = 0;  // bytes a row
    // Not cleared: the driver writes every value it reports, and a row array
    // touches only the pages of the rows it holds.
    std::unique_ptr<char[]> data;
    std::vector<SQLLEN> lengths;
  };
  std::string Layout(const Stmt& s, std::size_t rows) const;

  std::string sql_;
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  Counters& counters_;
  std::string layout_;  // the columns and rows bound now
  std::vector<Buffer> buffers_;
  SQLULEN fetched_ = 0;
  std::vector<SQLLEN> paramLengths_;
  std::vector<std::string> paramTexts_;  // integers as texts
  bool cursorOpen_ = false;
};

// The idle prepared statements of a connection, by text.
class PreparedCache {
 public:
  // Off: statements are freed when released.
  void set_keep(bool keep) { keep_ = keep; }
  std::unique_ptr<Prepared> Take(const std::string& sql);
  void Put(std::unique_ptr<Prepared> prepared);
  void Clear() { idle_.clear(); }
  // Before a disconnect: the idle statements go with the connection.
  void Abandon();

 private:
  static constexpr std::size_t kMaxIdle = 256;
  bool keep_ = true;
  std::unordered_multimap<std::string, std::unique_ptr<Prepared>> idle_;
};

// What a statement record holds of the engine: a prepared statement on loan
// from its connection's cache, given back when the record goes.
struct Lease : EngineStatement {
  Lease(std::shared_ptr<PreparedCache> cache, std::unique_ptr<Prepared> prepared)
      : cache(std::move(cache)), prepared(std::move(prepared)) {}
  ~Lease() override;
  std::shared_ptr<PreparedCache> cache;
  std::unique_ptr<Prepared> prepared;
};

}  // namespace sstkez::db::odbc
