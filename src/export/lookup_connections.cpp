/*
 * Runs batches of lookup statements in parallel, with one thread per database connection.
 * Statements are registered with Add, a batch is started with Send, collected with Receive and
 * then read by index with Answer. Workers take requests by advancing next_ under mutex_, run them
 * unlocked and count them in done_; wake_ announces work or the stop, finished_ a completed batch.
 * The batch in progress and the one received live in separate vectors, so the caller can read one
 * while the other runs.
 */
#include "export/lookup_connections.h"

#include <algorithm>
#include <utility>

namespace sstkez {

std::unique_ptr<LookupConnections> LookupConnections::Open(db::Session& session, int count) {
  if (count < 2) return nullptr;
  const db::Connection& main = session.connection();
  const db::ConnectionSettings& settings = session.settings();
  std::unique_ptr<LookupConnections> pool(new LookupConnections());
  // Connected here, one after the other: a connect may set the process's
  // environment, which no other thread may read meanwhile.
  for (int i = 0; i < std::min(count, kMaxLookupConnections); ++i) {
    auto worker = std::make_unique<Worker>();
    worker->connection.SetReference(main.dialect().Reference());
    worker->connection.SetLockTimeout(main.lockTimeout());
    if (!worker->connection.Connect(settings.user, settings.password, settings.service).ok() ||
        !worker->connection.SetSchema("QVSYSTEM").ok()) {
      // No thread has been started yet, so destroying the partly filled pool has nothing to join.
      return nullptr;
    }
    worker->schema = "QVSYSTEM";
    pool->workers_.push_back(std::move(worker));
  }
  // Threads start once workers_ is complete. They keep raw pointers to the pool and their worker;
  // both are heap objects, so returning the unique_ptr does not move them, and the destructor
  // joins before the members go away.
  for (auto& worker : pool->workers_) {
    Worker* w = worker.get();
    worker->thread = std::thread([pool = pool.get(), w] { pool->Work(*w); });
  }
  return pool;
}

LookupConnections::~LookupConnections() {
  {
    // Set under the mutex so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up. A lookup under way is finished; requests not yet taken are dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

int LookupConnections::Add(const std::string& schema, const std::string& sql,
                           std::vector<db::Column> columns, std::vector<db::BindValue> bindTypes,
                           db::Mode mode, LookupRead read) {
  Statement statement{schema.empty() ? "QVSYSTEM" : schema,
                      sql,
                      std::move(columns),
                      std::move(bindTypes),
                      mode,
                      read};
  std::lock_guard<std::mutex> lock(mutex_);
  // A statement's number is its index in statements_, so entries must not be removed or reordered.
  const auto same = std::find(statements_.begin(), statements_.end(), statement);
  if (same != statements_.end()) return static_cast<int>(same - statements_.begin());
  statements_.push_back(std::move(statement));
  return static_cast<int>(statements_.size()) - 1;
}

void LookupConnections::Send(std::vector<LookupRequest> requests) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Requests sent before and never received are finished first.
  finished_.wait(lock, [&] { return done_ == sent_.size(); });
  // Workers use references into sent_ and sentAnswers_ without the lock, so both may be replaced
  // only after the wait above. An empty batch counts as finished at once.
  sentAnswers_.assign(requests.size(), LookupAnswer{});
  sent_ = std::move(requests);
  next_ = 0;
  done_ = 0;
  lock.unlock();
  wake_.notify_all();
}

void LookupConnections::Receive() {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_ == sent_.size(); });
  received_ = std::move(sent_);
  answers_ = std::move(sentAnswers_);
  // A moved-from vector has no guaranteed size. Clearing makes the size 0 match done_ = 0, so a
  // following Send or Receive does not block; a second Receive in a row replaces the received
  // answers with none.
  sent_.clear();
  sentAnswers_.clear();
  next_ = 0;
  done_ = 0;
}

void LookupConnections::Forget() {
  Receive();
  received_.clear();
  answers_.clear();
}

const LookupAnswer* LookupConnections::Answer(std::size_t index, int statement,
                                              const db::Binds& binds) const {
  if (index >= received_.size()) return nullptr;
  // The index alone is not trusted: statement and values must match too, so a caller that departs
  // from the order it sent gets null instead of another row's answer. The pointer returned holds
  // until the next Receive or Forget.
  const LookupRequest& request = received_[index];
  if (request.statement != statement || request.binds != binds) return nullptr;
  return &answers_[index];
}

void LookupConnections::Work(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || next_ < sent_.size(); });
    if (stop_) return;
    // Taking the index under the lock gives each request to one worker. The answers are separate
    // vector elements, so workers can fill them at the same time unlocked.
    const std::size_t index = next_++;
    const LookupRequest& request = sent_[index];
    LookupAnswer& answer = sentAnswers_[index];
    lock.unlock();
    answer = Run(worker, request);
    lock.lock();
    // Counts completions in whatever order they happen: of three requests, the third to finish
    // wakes the waiting caller, even if it was the first one taken.
    if (++done_ == sent_.size()) finished_.notify_all();
  }
}

LookupAnswer LookupConnections::Run(Worker& worker, const LookupRequest& request) {
  const auto id = static_cast<std::size_t>(request.statement);
  // The statement is looked up under the lock once per worker; a statement
  // added later does not move it.
  if (worker.statements.size() <= id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = worker.statements.size(); i <= id; ++i) {
      worker.statements.push_back(&statements_[i]);
    }
  }
  const Statement& statement = *worker.statements[id];
  LookupAnswer answer;
  if (statement.schema != worker.schema) {
    // Statements prepared for another schema go with it.
    worker.queries.clear();
    worker.prepared.clear();
    worker.tried.clear();
    // If the switch fails, worker.schema keeps its old value, so the next request for the new
    // schema tries the switch again.
    answer.status = worker.connection.SetSchema(statement.schema);
    if (!answer.status.ok()) return answer;
    worker.schema = statement.schema;
  }
  if (worker.queries.size() <= id) {
    worker.queries.resize(id + 1);
    worker.prepared.resize(id + 1);
    worker.tried.resize(id + 1);
  }
  // A failed preparation is remembered as well: later requests for the statement get the stored
  // status without another attempt, until a schema change clears the entry.
  if (!worker.tried[id]) {
    worker.tried[id] = true;
    worker.prepared[id] = worker.connection.Prepare(
        statement.sql, statement.columns, statement.bindTypes, statement.mode, worker.queries[id]);
  }
  if (!worker.prepared[id].ok()) {
    answer.status = worker.prepared[id];
    return answer;
  }
  db::Query& query = worker.queries[id];
  if (statement.read == LookupRead::kOne) {
    answer.status = query.ReadOne(request.binds, answer.row);
  } else if (statement.read == LookupRead::kAll) {
    // For kAll, status covers the opening only. An error while reading leaves the rows read so far
    // in answer.rows and the error in answer.end, so a caller has to look at both.
    answer.status = query.Open(request.binds);
    if (!answer.status.ok()) return answer;
    while ((answer.end = query.Next(answer.row)).ok()) answer.rows.push_back(answer.row);
    query.Close();
  } else {
    answer.status = query.Open(request.binds);
    if (answer.status.ok()) answer.status = query.Fetch(answer.row);
    query.Close();
  }
  return answer;
}

}  // namespace sstkez
