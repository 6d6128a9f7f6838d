// A per-row lookup sent once for a batch of cursor rows: one statement that
// selects the key first, then the looked-up values, for up to kBatchKeys keys
// bound as the dialect's KeyList binds them. The rows it finds are kept per
// key; a key it cannot answer for certain is left to the row's own statement.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/client.h"

namespace sstkez {

// Keys per execution; in an IN list a shorter batch repeats its last key.
inline constexpr std::size_t kBatchKeys = 500;

class BatchLookup {
 public:
  // What Find knows about a key.
  enum class Answer {
    kRow,      // exactly one row: `row` holds it
    kNoRow,    // the batch found none
    kUnknown,  // ask the row's own statement: no batch ran, it failed, or
               // the key has several rows
  };

  // Prepares `sql` for `columns` (the key column first, read as text). Must
  // run before the cursor opens (a failed preparation inside PostgreSQL's
  // read transaction would end it). A failure only turns batching off.
  void Prepare(db::Connection& connection, const std::string& sql, std::vector<db::Column> columns);

  // Looks up `keys` (at most kBatchKeys) in one execution. Any failure,
  // including a row whose key is none of `keys`, leaves every key unknown.
  void Run(std::span<const std::string> keys) {
    Send(keys);
    Receive();
  }

  // Run in two halves: Send starts the lookup of `keys`, which the engine
  // may go on running while the caller works; Find answers for the keys
  // received before until Receive takes the answers for these.
  void Send(std::span<const std::string> keys);
  void Receive();

  Answer Find(const std::string& key, db::Row& row) const;

  // The answer as the key's own statement gives it (kOk with `row`, kNoData),
  // or, where the batch does not know, the status of `single()`, which reads
  // the key alone into `row`.
  template <class Single>
  db::Status ReadOr(const std::string& key, db::Row& row, Single&& single) const {
    switch (Find(key, row)) {
      case Answer::kRow:
        return db::kOk;
      case Answer::kNoRow:
        return db::kNoData;
      case Answer::kUnknown:
        break;
    }
    return single();
  }

 private:
  db::Query query_;
  bool prepared_ = false;
  bool answered_ = false;
  // Per distinct key: how many rows, and the first one (without the key
  // column). Kept from one batch to the next, with their storage.
  struct Found {
    std::size_t rows = 0;
    db::Row first;
  };
  std::vector<Found> found_;
  // The answered keys in their order, each key's index in found_, and the
  // index of each distinct key (views of keys_).
  std::vector<std::string> keys_;
  std::vector<std::size_t> foundOf_;
  std::unordered_map<std::string_view, std::size_t> index_;
  // Where Find looks first: rows ask for their keys in order.
  mutable std::size_t next_ = 0;
  std::vector<std::string> sentKeys_;
  bool sent_ = false;  // the keys are sent and waiting for Receive
  db::Binds binds_;
  bool keyArray_ = false;  // the keys go as one array
};

}  // namespace sstkez
