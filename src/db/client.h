// The database client layer: one connection over SOCI (SQLite, PostgreSQL),
// statements it owns, and the engine-neutral statuses of db/status.h. No
// exception leaves this layer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "db/dialect.h"
#include "db/status.h"

namespace sstkez::db {

enum class ColumnType { kText, kInt, kDouble };

// One output of a query. Text arrives in Windows-1252, cut to `capacity`
// characters (0: no cut). An output without indicator that receives NULL makes
// the fetch report kNullNoIndicator (the row is still delivered).
struct Column {
  ColumnType type = ColumnType::kText;
  std::size_t capacity = 0;
  bool indicator = true;
};

inline Column Text(std::size_t capacity, bool indicator = true) {
  return {ColumnType::kText, capacity, indicator};
}
inline Column Int(bool indicator = true) { return {ColumnType::kInt, 0, indicator}; }
inline Column Double(bool indicator = true) { return {ColumnType::kDouble, 0, indicator}; }

// One received value; a NULL leaves text empty and numbers 0.
struct Field {
  bool null = true;
  std::string text;
  long long integer = 0;
  double real = 0;
};
using Row = std::vector<Field>;

// A value bound to a placeholder ":b0", ":b1", ... in order. Text is given in
// Windows-1252 and converted for the engine.
using BindValue = std::variant<std::string, long long, double>;
using Binds = std::vector<BindValue>;

// How a query's rows travel.
enum class Mode {
  kStream,    // large result: rows arrive in batches, memory does not grow with rows
  kSmall,     // small result opened often with new values (per-row lookups)
  kBuffered,  // read whole at open and handed out row by row; leaves no statement active
  kTolerant,  // as kSmall, for lookups whose errors the caller ignores: an error leaves
              // the connection usable (PostgreSQL: rolled back to a savepoint)
};

class Connection;
struct Stmt;

// A prepared statement owned by its connection. Cheap to move; executing it
// again with new values does not parse it again. After a reconnect the
// statement is gone and every call reports kNotConnected.
class Query {
 public:
  Query() = default;
  ~Query();
  Query(Query&& other) noexcept;
  Query& operator=(Query&& other) noexcept;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Executes with `binds` and positions before the first row. Closes a
  // previous open first. Returns kOk or an error status.
  [[nodiscard]] Status Open(const Binds& binds = {});

  // Next row into `row` (resized to the column count): kOk, kNullNoIndicator
  // (row delivered), kNoData at the end, kFetchOutOfSequence when not open or
  // already at the end, or an error status.
  [[nodiscard]] Status Fetch(Row& row);

  // Ends the open result. Always kOk.
  Status Close();

  // Single-row query: kOk (row), kNullNoIndicator (row delivered), kNoData,
  // kTooManyRows or an error status. Leaves the query closed.
  [[nodiscard]] Status ReadOne(const Binds& binds, Row& row);

  bool valid() const { return conn_ != nullptr; }

 private:
  friend class Connection;
  Connection* conn_ = nullptr;
  int id_ = -1;
  unsigned generation_ = 0;
};

// Outcome of the last failed engine call, for the log line beside the tool's
// own message. Never holds the password.
struct EngineMessage {
  std::string text;
};

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to the database named by `service` ("sqlite:<folder>",
  // "postgresql:<libpq string or URI>"). The current schema is QVSYSTEM.
  // Returns kOk or an error status. An open connection is closed first.
  [[nodiscard]] Status Connect(const std::string& user, const std::string& password,
                               const std::string& service);

  // Closes the connection and destroys every statement; Query objects made
  // before stay harmless.
  void Disconnect();
  bool connected() const;

  const Dialect& dialect() const { return dialect_; }

  // Makes `schema` the current schema (SQLite: attaches its file; PostgreSQL:
  // search_path). REQUIRES nothing: a name that is not a plain identifier is
  // refused with kInvalidSchemaName and never reaches SQL.
  [[nodiscard]] Status SetSchema(const std::string& schema);
  const std::string& currentSchema() const { return currentSchema_; }

  // Prepares `sql` (placeholders :b0, :b1, ... bound in order with the types
  // of `bindTypes`' alternatives) for `columns`. On failure `query` is left
  // invalid and the status says why.
  [[nodiscard]] Status Prepare(const std::string& sql, std::vector<Column> columns,
                               std::vector<BindValue> bindTypes, Mode mode, Query& query);

  // Runs a statement without result rows.
  [[nodiscard]] Status Execute(const std::string& sql);

  // The engine's own text of the last error.
  const std::string& lastEngineMessage() const { return lastMessage_; }

  // Test hook: the engine-side connection id (PostgreSQL backend pid), or -1.
  long long BackendId();

  struct Impl;

 private:
  friend class Query;
  template <class Body>
  Status Guard(Body&& body);
  Status Failed(Status status, const std::string& what);
  Status OpenQuery(int id, unsigned generation, const Binds& binds);
  Status FetchQuery(int id, unsigned generation, Row& row);
  Status FetchRaw(Stmt& stmt, Row& row);
  void CloseQuery(int id, unsigned generation);
  void ReleaseQuery(int id, unsigned generation);

  std::unique_ptr<Impl> impl_;
  Dialect dialect_{Engine::kSqlite};
  std::string currentSchema_;
  std::string lastMessage_;
  unsigned generation_ = 1;
};

}  // namespace sstkez::db
