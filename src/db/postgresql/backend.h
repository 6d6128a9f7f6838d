// PostgreSQL on libpq: large results through a declared cursor inside a
// read-only transaction, tolerant lookups under a savepoint, schemas by
// search_path. The cursor's batches are fetched by libpq itself, their values
// straight into the output vectors: the first with the declaration, and, for
// a cursor that reads ahead, the next one under a savepoint of its own while
// the caller works on the rows before. Lookups run on statements the server
// keeps prepared, sent in pipeline mode so that several can be under way.
// What only ends a cursor or a transaction is not waited for.
//
// connection.cpp: connect, schema, errors; statements.cpp: prepared
// statements and cursors; pipeline.cpp: what is sent without waiting.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/backend.h"
#include "db/placeholders.h"

namespace sstkez::db::postgresql {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

class PostgresqlBackend : public Backend {
 public:
  ~PostgresqlBackend() override;

  Engine engine() const override { return Engine::kPostgresql; }
  bool Connected() const override { return conn_ != nullptr; }

  // connection.cpp
  Status Connect(const std::string& user, const std::string& password,
                 const std::string& target) override;
  std::string InitialSchema() const override { return ""; }
  Status SetSchema(const std::string& schema, const std::string& upper,
                   Statements& statements) override;
  void Disconnect() override;
  Status Classify(const std::exception& error) override;
  long AfterFailure(long code) override;
  long long BackendId() const override { return PQbackendPID(conn_); }
  // A statement run again, also by later writer calls, gets a plan the
  // server keeps instead of one planned per execution.
  bool KeepsPrepared() const override { return true; }

  // statements.cpp
  void Prepare(Stmt& s) override;
  void Open(Stmt& s) override;
  void Send(Stmt& s) override;
  void OpenFailed(Stmt& s) override;
  bool FetchBatch(Stmt& s) override;
  void Close(Stmt& s) override;

  // pipeline.cpp
  void Settle() override;

 private:
  // Per stream, its next batch read ahead: pending, or received (a null
  // result when the connection broke) with its error.
  struct Ahead {
    Result result{nullptr, PQclear};
    std::string error;
  };
  // What was sent and not yet received, in pipeline order, and how many
  // results each gives.
  struct Pending {
    enum Kind {
      kSent,     // a small query of `stmt`
      kAhead,    // the next batch of `stmt`: savepoint, fetch, release
      kDeclare,  // the cursor of `stmt`, its transaction's begin first if two
      kCommand,  // a command that only tells the transaction's state
    } kind;
    Stmt* stmt;
    int results;
  };

  // connection.cpp
  // Runs `sql` (no rows wanted) and waits for it; throws its failure.
  void Exec(const std::string& sql);
  // The first value of the first row of `sql` run with text `binds`.
  std::string Value(const std::string& sql, const std::vector<std::string>& binds);
  // The failure of `result` (null: none came), with the connection's text
  // where it has none.
  EngineError Failure(const PGresult* result) const;
  bool Aborted() const;
  // Deallocates the prepared statements no query uses any more, when no
  // transaction is open.
  void DeallocateUnused();

  // statements.cpp
  // Throws the failure of a result that should hold rows for `s`.
  void CheckRows(const Stmt& s, const PGresult* result) const;
  // Checks `result` and reads all its rows into the outputs of `s`: the
  // last batch.
  void ReadWhole(Stmt& s, const PGresult* result) const;
  // A failed lookup sent earlier: undone to its savepoint, its error
  // reported later.
  void Undo(Stmt& s);
  void UnderSavepoint(Stmt& s);

  // pipeline.cpp
  void Declare(Stmt& s);
  void SendAhead(Stmt& s);
  bool ReceiveAhead(const Pending& pending);
  void SendCommand(const std::string& command);
  bool Pipeline();
  bool Queue(const char* command);
  void EndPipeline();
  Result Received();
  void SettleWork();
  void DropAhead();

  PGconn* conn_ = nullptr;
  int statementCount_ = 0;  // names of the prepared statements
  // Names of prepared statements whose queries are gone, shared with them.
  std::shared_ptr<std::vector<std::string>> unused_ = std::make_shared<std::vector<std::string>>();

  std::map<const Stmt*, Ahead> aheads_;
  std::vector<Pending> pending_;
  // The results of the last declaration.
  Result began_{nullptr, PQclear};
  Result declared_{nullptr, PQclear};
  // The bind texts of the last small query sent.
  std::vector<std::string> sentValues_;

  int openStreams_ = 0;  // open stream cursors inside the read transaction
  bool inTransaction_ = false;
  bool aborted_ = false;
  bool lookupSavepoint_ = false;  // the savepoint for tolerant lookups is set
};

// The bind values of `s` as texts, in order.
void BindTexts(const Stmt& s, std::vector<std::string>& texts);
std::vector<const char*> Pointers(const std::vector<std::string>& texts);
// The first `rows` rows of `result` into the outputs of `s`.
void ReadBatch(Stmt& s, const PGresult* result, std::size_t rows);
inline bool Fetched(const PGresult* result) {
  return result != nullptr && PQresultStatus(result) == PGRES_TUPLES_OK;
}
inline bool CommandOk(const PGresult* result) {
  return result != nullptr && PQresultStatus(result) == PGRES_COMMAND_OK;
}

}  // namespace sstkez::db::postgresql
