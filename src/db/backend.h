// Inside the client layer only: the statement record that the core owns and
// the interface that each engine's file implements.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/client.h"

namespace sstkez::db {

inline constexpr std::size_t kStreamBatch = 1000;
inline constexpr std::size_t kSmallBatch = 64;  // rows a lookup reads at once

enum class StmtState { kClosed, kOpen, kEnd };

// An engine's own statement handle.
struct EngineStatement {
  virtual ~EngineStatement() = default;
};

struct Stmt {
  int id = 0;
  std::string sql;
  std::vector<Column> columns;
  Mode mode = Mode::kStream;

  // Bind storage: sized once, so that an engine may keep pointers into it.
  std::vector<BindValue> bindTypes;
  std::deque<std::string> textBinds;
  std::deque<long long> intBinds;
  std::deque<double> doubleBinds;

  // Output vectors, one per column (only the one of the column's type is used).
  std::vector<std::vector<std::string>> textOut;
  std::vector<std::vector<long long>> intOut;
  std::vector<std::vector<double>> doubleOut;
  // Per column and row: 1 where the value is NULL.
  std::vector<std::vector<unsigned char>> nulls;

  // The engine's statement; declared after the bind storage it may point
  // to, so that it goes first.
  std::unique_ptr<EngineStatement> engine;

  StmtState state = StmtState::kClosed;
  std::size_t position = 0;
  std::size_t available = 0;
  bool lastBatch = false;

  // Engine bookkeeping.
  std::string cursorName;        // PostgreSQL stream cursor
  bool declared = false;         // PostgreSQL: the cursor is declared
  bool savepoint = false;        // PostgreSQL: a tolerant lookup under the savepoint
  bool inTransaction = false;    // SQLite: a stream counted in the read transaction
  bool readAhead = false;        // PostgreSQL stream: fetch the next batch ahead
  bool sent = false;             // PostgreSQL: the rows come from a Send's result
  std::exception_ptr sentError;  // PostgreSQL: the failure of a Send's result
  bool failed = false;           // an open or a fetch failed: not kept for reuse

  // kBuffered: the rows read at open, their statuses and the final status.
  std::deque<Row> buffered;
  std::deque<long> bufferedStatus;
  Status bufferedFinal = kNoData;
};

using Statements = std::map<int, std::unique_ptr<Stmt>>;

std::size_t BatchOf(const Stmt& s);
void ResizeOutputs(Stmt& s, std::size_t rows);
std::size_t RowsInOutputs(const Stmt& s);
// Sizes the input storage, one slot per placeholder.
void SizeInputs(Stmt& s);

// A failure of the engine: its text, its SQLSTATE where it has one (five
// characters, else empty) and its own result code where it has one.
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& text, std::string sqlstate = "", int result = 0)
      : std::runtime_error(text), sqlstate_(std::move(sqlstate)), result_(result) {}
  const std::string& sqlstate() const { return sqlstate_; }
  int result() const { return result_; }

 private:
  std::string sqlstate_;
  int result_;
};

// A number read from the text of column `column`'s value: the text must be
// the number whole after any leading blanks ("3.0" is no integer, "12 " no
// number), else a conversion error is thrown. An integer out of range reads
// as the nearest one.
long long IntegerFrom(const Stmt& s, std::size_t column, const char* text);
double RealFrom(const Stmt& s, std::size_t column, const char* text);

// One engine. Every call but Classify may throw the engine's errors; the core
// turns them into statuses with Classify. Every engine lives in a folder of
// its own under db/.
class Backend {
 public:
  virtual ~Backend() = default;
  // The engine whose SQL the session speaks. Over ODBC it is known only
  // after Connect (the DBMS the driver reports).
  virtual Engine engine() const = 0;

  // Opens the engine session for `target`, the service text after its
  // prefix. Returns kOk or a setting error (with its text).
  virtual Status Connect(const std::string& user, const std::string& password,
                         const std::string& target) = 0;
  // The current schema right after Connect ("QVSYSTEM", or "" for none).
  virtual std::string InitialSchema() const = 0;
  // Makes `schema` (a plain identifier; `upper` in capitals) current.
  virtual Status SetSchema(const std::string& schema, const std::string& upper,
                           Statements& statements) = 0;
  // Ends the session (also after a failed Connect); statements are gone already.
  virtual void Disconnect() = 0;

  // The status of an engine error: code and the engine's text.
  virtual Status Classify(const std::exception& error) = 0;
  // Adjusts the code of a failed call once the connection's state is known
  // (a lost connection, an aborted transaction).
  virtual long AfterFailure(long code) { return code; }

  // Prepares the statement(s) of `s`.
  virtual void Prepare(Stmt& s) = 0;
  // Executes `s` and reads its first batch.
  virtual void Open(Stmt& s) = 0;
  // Executes `s` like Open; an engine may leave it running and read its
  // result when the session is needed next (Settle).
  virtual void Send(Stmt& s) { Open(s); }
  // Undoes what a failed Open left behind.
  virtual void OpenFailed(Stmt& /*s*/) {}
  // Reads the next batch into the outputs; false when there is none.
  virtual bool FetchBatch(Stmt& s) = 0;
  // Ends the result of `s` (called for closed statements too).
  virtual void Close(Stmt& s) = 0;
  // Leaves `s` without an active engine statement (after a buffered read).
  virtual void Reset(Stmt& /*s*/) {}
  // Waits for what the engine still runs for a statement on its own (a
  // batch read ahead), so that the session is free for any call.
  virtual void Settle() {}

  virtual long long BackendId() const { return -1; }
  virtual bool Connected() const = 0;
  virtual StatementCounts Counts() const { return {}; }

  // True when a prepared statement is worth keeping for a later query of the
  // same text: the engine plans it once for many executions.
  virtual bool KeepsPrepared() const { return false; }
  // False when the statements kept go with a switch of the schema: the
  // engine would prepare them again for the new one at their next execution,
  // and report there what preparing reports.
  virtual bool KeepsPreparedAcrossSchemas() const { return true; }

  // Seconds a statement of the session waits for a lock another session
  // holds (0: no bound); set before Connect, which applies it.
  int lockTimeout = kDefaultLockTimeout;
  // The bound in milliseconds for an engine whose 0 means "do not wait".
  int BusyTimeoutMs() const {
    return lockTimeout > 0 && lockTimeout < 2000000 ? lockTimeout * 1000 : 2000000000;
  }
};

std::unique_ptr<Backend> MakeSqliteBackend();
// nullptr, with the reason in `error`, in a build without libpq or when the
// module that holds the backend cannot be loaded.
std::unique_ptr<Backend> MakePostgresqlBackend(std::string& error);
// Builds with libpq: the module's file beside the program, and loading the
// module `file` and its entry point, which returns a new backend.
std::string PostgresqlModulePath();
std::unique_ptr<Backend> LoadPostgresqlModule(const std::string& file, std::string& error);
inline constexpr const char* kPostgresqlModuleEntry = "sstkez_postgresql_backend";
// `target` is an ODBC connection string.
std::unique_ptr<Backend> MakeOdbcBackend();
// `target` is an Oracle net service name, reached through ODBC with `driver`
// (empty: not configured, Connect reports kBadConnectSetting).
std::unique_ptr<Backend> MakeOracleBackend(const std::string& driver);

}  // namespace sstkez::db
