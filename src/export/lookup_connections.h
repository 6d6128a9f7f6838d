// Extra connections that run the one-by-one lookups of a batch of cursor rows
// ahead, while the session's connection reads the cursor and the rows before
// are written: for the dialects that send each row's own statements
// (Oracle, the reference mode), where every lookup is a round trip. Each
// connection prepares a statement once, at its first use; the answers are
// taken in row order, so that files, log lines and the first failure
// reported are those of the rows' own statements on the session's
// connection.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/client.h"
#include "db/session.h"

namespace sstkez {

// Connections that run lookups, unless set otherwise (1: the session's own
// connection, one lookup after the other).
inline constexpr int kDefaultLookupConnections = 4;
inline constexpr int kMaxLookupConnections = 16;
// Cursor rows whose lookups are sent ahead at a time.
inline constexpr std::size_t kRowsAhead = 500;

// How a lookup reads its answer.
enum class LookupRead {
  kOne,    // the one row (Query::ReadOne)
  kFirst,  // the first row; later rows are not read
  kAll,    // every row, as Query::Next reads them
};

// One lookup of a row: a statement given to Add and its values.
struct LookupRequest {
  int statement = -1;
  db::Binds binds;
};

// What the lookup's statement gave: the status of its read (kAll: of its
// opening), or of its preparation or opening, and the row read; for kAll
// every row Next delivered and the status that ended them (kNoData at the
// end).
struct LookupAnswer {
  db::Status status;
  db::Row row;
  std::vector<db::Row> rows;
  db::Status end;
};

class LookupConnections {
 public:
  // Opens `count` connections as the session's is open (settings, reference
  // mode, lock timeout); null when fewer than two are asked for or one
  // cannot be opened (the rows' own statements then run on the session's
  // connection).
  static std::unique_ptr<LookupConnections> Open(db::Session& session, int count);

  ~LookupConnections();
  LookupConnections(const LookupConnections&) = delete;
  LookupConnections& operator=(const LookupConnections&) = delete;

  // A statement run with `schema` current (empty: the connection's own),
  // read as `read` says; returns its number for requests: the same number
  // for the same statement added again, which stays prepared.
  int Add(const std::string& schema, const std::string& sql, std::vector<db::Column> columns,
          std::vector<db::BindValue> bindTypes, db::Mode mode, LookupRead read);

  // Starts the lookups of `requests`; Answer serves those received before
  // until Receive takes these.
  void Send(std::vector<LookupRequest> requests);
  void Receive();

  // The answer to request `index` of the requests received, when that
  // request ran `statement` with `binds`; else null (the caller then runs
  // its own statement).
  const LookupAnswer* Answer(std::size_t index, int statement, const db::Binds& binds) const;

  // Ends the requests of a writer call: what is under way is finished and
  // every answer dropped, so that no later writer takes one.
  void Forget();

 private:
  struct Statement {
    std::string schema;
    std::string sql;
    std::vector<db::Column> columns;
    std::vector<db::BindValue> bindTypes;
    db::Mode mode;
    LookupRead read;

    friend bool operator==(const Statement&, const Statement&) = default;
  };
  struct Worker {
    db::Connection connection;
    std::vector<const Statement*> statements;  // by statement number
    std::vector<db::Query> queries;            // by statement number
    std::vector<db::Status> prepared;          // by statement number
    std::vector<bool> tried;                   // by statement number
    std::string schema;
    std::thread thread;
  };

  LookupConnections() = default;
  void Work(Worker& worker);
  LookupAnswer Run(Worker& worker, const LookupRequest& request);

  std::vector<std::unique_ptr<Worker>> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Statement> statements_;  // added under mutex_, never moved
  // The requests being worked on, their answers and progress (under mutex_).
  std::vector<LookupRequest> sent_;
  std::vector<LookupAnswer> sentAnswers_;
  std::size_t next_ = 0;
  std::size_t done_ = 0;
  bool stop_ = false;
  // The requests received and their answers (read by the caller's thread).
  std::vector<LookupRequest> received_;
  std::vector<LookupAnswer> answers_;
};

}  // namespace sstkez
