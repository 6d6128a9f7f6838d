// The database client layer: one connection to an engine, statements it owns,
// and the engine-neutral statuses of db/status.h. The engine-neutral core is
// client.cpp; each engine has a folder of its own on the engine's own
// interface (sqlite/, postgresql/, odbc/). No exception leaves this layer.
#pragma once

#include <cstddef>
#include <map>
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

  friend bool operator==(const Column&, const Column&) = default;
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

// How a cursor's fetch statuses read to its caller.
struct FetchRule {
  bool acceptNull = true;          // -1405 delivers a row
  bool endOnOutOfSequence = true;  // -1002 ends the rows like 1403
};

class Connection;
class Backend;

// How many statements a connection prepared and executed, and how often it
// prepared each text.
struct StatementCounts {
  long long prepared = 0;
  long long executed = 0;
  std::map<std::string, long long> preparedTexts;
};

// The setting (environment variable) naming the ODBC driver through which a
// plain Oracle service name is reached, e.g. "Oracle in OraClient19Home1".
inline constexpr const char* kOracleOdbcDriverSetting = "SSTKEZ_ORACLE_ODBC_DRIVER";

// True when `service` is a plain Oracle net service name: not empty and
// without one of the prefixes "sqlite:", "postgresql:" or "odbc:".
bool IsOracleService(const std::string& service);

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
  Status Open(const Binds& binds = {});

  // Executes as Open does, but the engine may go on running the query
  // while the caller works (PostgreSQL: small and tolerant queries, in one
  // pipeline with those sent before and a stream's batch read ahead); every
  // other call on the connection first waits for them. Its rows, or its
  // error, come with the first Fetch; a value that cannot be read then fails
  // the whole result. A tolerant query that fails has been undone by then.
  // A query sent after one that failed in the same pipeline fails with it,
  // which says nothing about the query itself: run again, it answers.
  // Returns kOk, or an error found at once (also the query's own where the
  // engine ran it at once).
  Status Send(const Binds& binds = {});

  // Next row into `row` (resized to the column count): kOk, kNullNoIndicator
  // (row delivered), kNoData at the end, kFetchOutOfSequence when not open or
  // already at the end, or an error status.
  Status Fetch(Row& row);

  // Fetch as a cursor reads it: kOk for a row (also kNullNoIndicator when
  // `rule` accepts it), kNoData at the end (also kFetchOutOfSequence when
  // `rule` says so), else the error status.
  Status Next(Row& row, FetchRule rule = {});

  // Ends the open result.
  void Close();

  // Lets a stream read its next batch ahead while the caller works on the
  // rows before (PostgreSQL). A batch read ahead that fails is undone at
  // once, so that the statements run before the fetch that reaches it, and
  // that reports its error, find the transaction as they would without it.
  // Other statements only wait for the batch read ahead first. No effect on
  // other engines and modes.
  void ReadAhead();

  // Single-row query: kOk (row), kNullNoIndicator (row delivered), kNoData,
  // kTooManyRows or an error status. Leaves the query closed.
  Status ReadOne(const Binds& binds, Row& row);

  bool valid() const { return conn_ != nullptr; }

 private:
  friend class Connection;
  Connection* conn_ = nullptr;
  int id_ = -1;
  unsigned generation_ = 0;
};

// Seconds a statement waits for a lock before it fails, unless set otherwise.
inline constexpr int kDefaultLockTimeout = 120;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to the database named by `service`: "sqlite:<folder>",
  // "postgresql:<libpq string or URI>", "odbc:<ODBC connection string>" (UID
  // and PWD added from `user` and `password` when it has neither), or else an
  // Oracle net service name reached through the ODBC driver named by the
  // setting kOracleOdbcDriverSetting (kBadConnectSetting when it is not set).
  // The dialect is that of the connected engine (over ODBC, the DBMS the
  // driver reports; Oracle for any it has no dialect of). The current schema
  // is QVSYSTEM on SQLite and none on the others until SetSchema. Returns kOk
  // or an error status. An open connection is closed first.
  Status Connect(const std::string& user, const std::string& password, const std::string& service);

  // Closes the connection and destroys every statement; Query objects made
  // before stay harmless.
  void Disconnect();
  bool connected() const;

  const Dialect& dialect() const { return dialect_; }

  // Puts the dialect into the reference mode (see Dialect) or out of it: at
  // once when connected, and at every later connect and reconnect.
  void SetReference(bool reference);

  // The longest a statement waits for a lock another session holds, in
  // seconds (0: no bound): PostgreSQL's lock_timeout, SQLite's busy timeout,
  // the ODBC query timeout. Applied at every later connect and reconnect; an
  // expired wait fails the statement with the engine's error.
  void SetLockTimeout(int seconds) { lockTimeout_ = seconds; }
  int lockTimeout() const { return lockTimeout_; }

  // Makes `schema` current (SQLite: attaches its file; PostgreSQL:
  // search_path). A name that is not a plain identifier is refused with
  // kInvalidSchemaName and never reaches SQL.
  Status SetSchema(const std::string& schema);
  const std::string& currentSchema() const { return currentSchema_; }

  // Prepares `sql` (placeholders :b0, :b1, ... bound in order with the types
  // of `bindTypes`' alternatives) for `columns`. On failure `query` is left
  // invalid and the status says why.
  Status Prepare(const std::string& sql, std::vector<Column> columns,
                 std::vector<BindValue> bindTypes, Mode mode, Query& query);

  // Test hook: the engine-side connection id (PostgreSQL backend pid), or -1.
  long long BackendId() const;
  // Statements prepared and executed on this connection so far (counted
  // where the engine counts them: over ODBC).
  StatementCounts Counts() const;

  struct Impl;

 private:
  friend class Query;
  template <class Body>
  Status Guard(Body&& body);
  Status Failed(long code, const std::string& what);
  Status OpenQuery(int id, unsigned generation, const Binds& binds, bool send = false);
  Status FetchQuery(int id, unsigned generation, Row& row);
  void CloseQuery(int id, unsigned generation);
  void ReadAheadQuery(int id, unsigned generation);
  void ReleaseQuery(int id, unsigned generation);

  std::unique_ptr<Impl> impl_;
  Dialect dialect_{Engine::kSqlite};
  bool reference_ = false;
  int lockTimeout_ = kDefaultLockTimeout;
  std::string currentSchema_;
  unsigned generation_ = 1;
};

// Prepares `query` at its first use (bind types taken from `binds`), then
// opens it with `binds`. Returns the status of the preparation or the open.
Status OpenQuery(Connection& connection, Query& query, const std::string& sql,
                 std::vector<Column> columns, const Binds& binds, Mode mode);

}  // namespace sstkez::db
