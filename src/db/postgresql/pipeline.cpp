#include <algorithm>
#include <exception>
#include <utility>

#include "base/text.h"
#include "db/postgresql/backend.h"

namespace sstkez::db::postgresql {

void PostgresqlBackend::Settle() {
  if (pending_.empty()) return;
  const bool piped = PQpipelineStatus(conn_) != PQ_PIPELINE_OFF;
  if (piped) PQpipelineSync(conn_);
  std::vector<Stmt*> failed;
  bool undoAhead = false;
  for (const Pending& pending : std::exchange(pending_, {})) {
    if (pending.kind == Pending::kCommand) {
      Received();
      continue;
    }
    if (pending.kind == Pending::kDeclare) {
      began_ = pending.results > 1 ? Received() : Result(nullptr, PQclear);
      declared_ = Received();
      continue;
    }
    if (pending.kind == Pending::kAhead) {
      undoAhead = ReceiveAhead(pending) || undoAhead;
      continue;
    }
    Stmt& s = *pending.stmt;
    const Result result = Received();
    try {
      if (result != nullptr && PQresultStatus(result.get()) == PGRES_PIPELINE_ABORTED) {
        throw EngineError("not run: a statement sent before it failed",
                          Failure(nullptr).sqlstate());
      }
      ReadWhole(s, result.get());
    } catch (const std::exception&) {
      s.sentError = std::current_exception();
      s.available = 0;
      if (!Fetched(result.get())) failed.push_back(&s);
    }
  }
  if (piped) EndPipeline();
  // The batch's savepoint is newer than the lookups' one: undone first.
  if (undoAhead) {
    try {
      Exec("ROLLBACK TO SAVEPOINT sstkez_ahead");
      Exec("RELEASE SAVEPOINT sstkez_ahead");
    } catch (const std::exception&) {
    }
  }
  for (Stmt* s : failed) Undo(*s);
  if (inTransaction_) aborted_ = Aborted();
}

// Declares the cursor of `s`, the read transaction begun first when none
// is, in one round trip with what is under way and the cursor's first
// batch, which is read as a batch read ahead. A failure leaves no
// transaction behind that no cursor needs.
void PostgresqlBackend::Declare(Stmt& s) {
  std::vector<std::string> texts;
  BindTexts(s, texts);
  const std::vector<const char*> values = Pointers(texts);
  const std::string declare = "DECLARE " + s.cursorName + " NO SCROLL CURSOR FOR " +
                              PositionalPlaceholders(s.sql, PlaceholderStyle::kDollarNumber);
  SettleWork();
  const bool begin = !inTransaction_;
  if (!Pipeline()) throw Failure(nullptr);
  Pending sent{Pending::kDeclare, &s, 0};
  bool ok = !begin || Queue("BEGIN TRANSACTION READ ONLY");
  if (ok && begin) ++sent.results;
  ok = ok && PQsendQueryParams(conn_, declare.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0) == 1;
  if (ok) {
    ++sent.results;
    pending_.push_back(sent);
    SendAhead(s);
  } else if (sent.results > 0) {
    // The transaction begun, not the cursor: its result is read as a command's.
    pending_.push_back({Pending::kCommand, nullptr, 1});
  }
  began_.reset();
  declared_.reset();
  Settle();
  if (begin) {
    if (!ok || !CommandOk(began_.get())) throw Failure(began_.get());
    inTransaction_ = true;
  }
  if (ok && CommandOk(declared_.get())) {
    aborted_ = Aborted();
    return;
  }
  const EngineError failure = Failure(ok ? declared_.get() : nullptr);
  if (openStreams_ == 0) {
    // No cursor is left that the transaction serves.
    Result(PQexec(conn_, "ROLLBACK"), PQclear);
    inTransaction_ = false;
    aborted_ = false;
    lookupSavepoint_ = false;
  } else {
    aborted_ = Aborted();
  }
  throw failure;
}

// Sends for the next batch of `s` in pipeline mode, between a savepoint
// and its release: a batch that fails is undone to the savepoint when it
// is received, so that the statements run before its fetch reaches it
// find the transaction as they would without it.
void PostgresqlBackend::SendAhead(Stmt& s) {
  if (!Pipeline()) return;
  const std::string fetch = Format("FETCH %zu FROM %s", kStreamBatch, s.cursorName.c_str());
  int sent = 0;
  for (const char* command :
       {"SAVEPOINT sstkez_ahead", fetch.c_str(), "RELEASE SAVEPOINT sstkez_ahead"}) {
    if (!Queue(command)) break;
    ++sent;
  }
  if (sent == 0) {
    if (pending_.empty()) PQexitPipelineMode(conn_);
    return;
  }
  pending_.push_back({Pending::kAhead, &s, sent});
  // A fetch once sent may move the cursor: its batch is received in any case.
  if (sent > 1) aheads_[&s];
  // A failure here is one of the connection, which the results report.
  if (PQsendFlushRequest(conn_) == 1) PQflush(conn_);
}

// Receives the `results` commands of a batch read ahead. The batch is
// kept, with its error if the fetch failed or the connection is gone; it
// is dropped if the fetch did not run (a failure before it in the
// pipeline), and the stream's next fetch reads it then. True when the
// savepoint is set and to be rolled back to: the fetch failed, or was
// never sent.
bool PostgresqlBackend::ReceiveAhead(const Pending& pending) {
  const Result saved = Received();
  Result fetched = pending.results > 1 ? Received() : Result(nullptr, PQclear);
  if (pending.results > 2) Received();
  const bool savepoint = CommandOk(saved.get());
  const auto ahead = aheads_.find(pending.stmt);
  if (ahead == aheads_.end()) return savepoint;
  if (Fetched(fetched.get())) {
    ahead->second.result = std::move(fetched);
    return false;
  }
  const bool ran =
      savepoint && fetched != nullptr && PQresultStatus(fetched.get()) != PGRES_PIPELINE_ABORTED;
  if (!ran && PQstatus(conn_) != CONNECTION_BAD) {
    aheads_.erase(ahead);
    return false;
  }
  const char* text = fetched != nullptr ? PQresultErrorMessage(fetched.get()) : "";
  ahead->second.error = *text != '\0' ? text : PQerrorMessage(conn_);
  ahead->second.result = std::move(fetched);
  return ran;
}

// Sends `command`, whose result only tells the transaction's state,
// without waiting for it; run at once where pipeline mode is refused. A
// send that fails is one of the connection, which the next statement finds.
void PostgresqlBackend::SendCommand(const std::string& command) {
  if (!Pipeline()) {
    try {
      Exec(command);
    } catch (const std::exception&) {
    }
    return;
  }
  if (!Queue(command.c_str())) {
    if (pending_.empty()) PQexitPipelineMode(conn_);
    return;
  }
  pending_.push_back({Pending::kCommand, nullptr, 1});
  if (PQsendFlushRequest(conn_) == 1) PQflush(conn_);
}

// Enters pipeline mode unless the connection is in it.
bool PostgresqlBackend::Pipeline() {
  return PQpipelineStatus(conn_) != PQ_PIPELINE_OFF || PQenterPipelineMode(conn_) == 1;
}

// Queues `command`, which has no parameters, in the pipeline.
bool PostgresqlBackend::Queue(const char* command) {
  return PQsendQueryParams(conn_, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

// Reads up to the pipeline's sync point (none comes from a connection
// that is gone) and leaves pipeline mode.
void PostgresqlBackend::EndPipeline() {
  for (Result next(PQgetResult(conn_), PQclear);
       next != nullptr && PQresultStatus(next.get()) != PGRES_PIPELINE_SYNC;
       next.reset(PQgetResult(conn_))) {
  }
  if (PQexitPipelineMode(conn_) == 1) return;
  // A server that ends the session says so after the sync point: read
  // that, which finds the connection gone, and leave then.
  Received();
  PQexitPipelineMode(conn_);
}

// The result of what was sent: libpq ends its list with null.
Result PostgresqlBackend::Received() {
  Result last(nullptr, PQclear);
  while (PGresult* next = PQgetResult(conn_)) last.reset(next);
  return last;
}

// Receives what is under way, unless it only ends cursors and
// transactions: that may go on in one pipeline with what follows, where a
// batch or a lookup that failed would make the statements after it fail.
void PostgresqlBackend::SettleWork() {
  if (std::any_of(pending_.begin(), pending_.end(),
                  [](const Pending& p) { return p.kind != Pending::kCommand; })) {
    Settle();
  }
}

// Receives what is under way and forgets the batches read ahead.
void PostgresqlBackend::DropAhead() {
  if (!pending_.empty() && conn_ != nullptr) Settle();
  pending_.clear();
  aheads_.clear();
}

}  // namespace sstkez::db::postgresql
