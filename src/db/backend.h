// Inside the client layer only: the statement record that the core owns and
// the interface that each engine's file implements.
#pragma once

#include <soci/soci.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/client.h"

namespace sstkez::db {

inline constexpr std::size_t kStreamBatch = 1000;
inline constexpr std::size_t kSmallBatch = 64;  // never 1: SQLite's size-1 vectors misbehave

enum class StmtState { kClosed, kOpen, kEnd };

// An engine's own statement handle, for a backend that runs its statements
// without SOCI's.
struct EngineStatement {
  virtual ~EngineStatement() = default;
};

struct Stmt {
  int id = 0;
  std::string sql;
  std::vector<Column> columns;
  Mode mode = Mode::kStream;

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

  std::unique_ptr<soci::statement> main;  // the query (PostgreSQL stream: the DECLARE)
  // SQLite: the engine's statement; declared after the bind storage it
  // points to, so that it goes first.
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
// Binds the output vectors (`st` is the statement that delivers the rows).
void BindOutputs(Stmt& s, soci::statement& st);
// Binds the input storage, one slot per placeholder.
void BindInputs(Stmt& s, soci::statement& st);
// Sizes the input storage, one slot per placeholder, without binding it.
void SizeInputs(Stmt& s);

// A number read from the text of column `column`'s value as SOCI reads it:
// the text must be the number whole after any leading blanks ("3.0" is no
// integer, "12 " no number), else SOCI's conversion error is thrown. An
// integer out of range reads as the nearest one.
long long IntegerFrom(const Stmt& s, std::size_t column, const char* text);
double RealFrom(const Stmt& s, std::size_t column, const char* text);

// One engine. Every call but Classify may throw the engine's errors; the core
// turns them into statuses with Classify.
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
  // Ends the session; statements are gone already.
  virtual void Disconnect();

  // The status of an engine error: code and the engine's text.
  virtual Status Classify(const std::exception& error) = 0;
  // Adjusts the code of a failed call once the connection's state is known
  // (a lost connection, an aborted transaction).
  virtual long AfterFailure(long code) { return code; }
  // The code of a failed connect whose engine error had no code.
  virtual long ConnectFailure(long code, const std::string& /*text*/) { return code; }

  // Prepares the statement(s) of `s`.
  virtual void Prepare(Stmt& s);
  // Executes `s` and reads its first batch.
  virtual void Open(Stmt& s);
  // Executes `s` like Open; an engine may leave it running and read its
  // result when the session is needed next (Settle).
  virtual void Send(Stmt& s) { Open(s); }
  // Undoes what a failed Open left behind.
  virtual void OpenFailed(Stmt& /*s*/) {}
  // Reads the next batch into the outputs; false when there is none.
  virtual bool FetchBatch(Stmt& s);
  // Ends the result of `s` (called for closed statements too).
  virtual void Close(Stmt& s);
  // Leaves `s` without an active engine statement (after a buffered read).
  virtual void Reset(Stmt& /*s*/) {}
  // Waits for what the engine still runs for a statement on its own (a
  // batch read ahead), so that the session is free for any call.
  virtual void Settle() {}

  virtual long long BackendId() const { return -1; }
  virtual bool Connected() const { return session != nullptr; }
  virtual StatementCounts Counts() const { return {}; }

  // True when a prepared statement is worth keeping for a later query of the
  // same text: the server plans it once for many executions.
  virtual bool KeepsPrepared() const { return false; }

  std::unique_ptr<soci::session> session;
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

// Engine codes to statuses, shared by the native and the ODBC backends.
long PostgresCode(const std::string& sqlstate);
long SqliteCode(int result, const std::string& message);

// ODBC connection strings (odbc.cpp). Attributes as key and value, braces
// removed; keys compare without case.
std::vector<std::pair<std::string, std::string>> OdbcAttributes(std::string_view conn);
bool OdbcHasAttribute(std::string_view conn, std::string_view key);
// `conn` with `key`=`value` appended.
std::string AppendOdbcAttribute(std::string conn, std::string_view key, std::string_view value);
// A value as a connection string holds it: in braces when it has ";", "{",
// "}", "=" or edge spaces, or is empty.
std::string OdbcValue(std::string_view value);
// `odbc:` form: the string as given, UID and PWD added when it has neither.
std::string OdbcConnectionString(const std::string& target, const std::string& user,
                                 const std::string& password);
// Oracle service name: Driver={driver};DBQ=service;UID=user;PWD=password.
std::string OracleConnectionString(const std::string& driver, const std::string& service,
                                   const std::string& user, const std::string& password);
// NLS_LANG with the installation's language and territory and the UTF-8
// character set (`current` may be null).
std::string OracleUtf8NlsLang(const char* current);
// The status of an ODBC error on a connection to `engine`.
long OdbcStateCode(const std::string& sqlstate);
long OdbcCode(Engine engine, const std::string& sqlstate, long native, const std::string& text);

}  // namespace sstkez::db
