/*
 * Answers single-key lookups from one query run over a batch of keys. After Prepare, each batch
 * goes through Send, Receive and then Find per key. Send leaves the previous batch's answers in
 * place, so Find can serve them until Receive swaps the key lists. Whatever the batch cannot
 * settle comes back as kUnknown.
 */
#include "export/batch_lookup.h"

#include <utility>

namespace sstkez {

void BatchLookup::Prepare(db::Connection& connection, const std::string& sql,
                          std::vector<db::Column> columns) {
  index_.clear();
  answered_ = false;
  // Tolerant: a failed batch must leave the open cursor usable, so that the
  // rows' own statements can answer instead.
  keyArray_ = connection.dialect().BindsKeyArray();
  const std::vector<db::BindValue> bindTypes(keyArray_ ? 1 : kBatchKeys, std::string());
  prepared_ =
      connection.Prepare(sql, std::move(columns), bindTypes, db::Mode::kTolerant, query_).ok();
}

void BatchLookup::Send(std::span<const std::string> keys) {
  sent_ = false;
  if (!prepared_ || keys.empty() || keys.size() > kBatchKeys) return;
  // The bind values keep their storage from one batch to the next.
  if (keyArray_) {
    binds_.assign(1, db::Dialect::KeyArray(keys));
  } else {
    binds_.resize(kBatchKeys, std::string());
    // The statement has a fixed kBatchKeys binds, so a short batch repeats its last key: with a,
    // b, c, every position from the third on binds c.
    for (std::size_t i = 0; i < kBatchKeys; ++i) {
      std::get<std::string>(binds_[i]).assign(keys[i < keys.size() ? i : keys.size() - 1]);
    }
  }
  if (!query_.Send(binds_).ok()) return;
  sentKeys_.assign(keys.begin(), keys.end());
  sent_ = true;
}

void BatchLookup::Receive() {
  index_.clear();
  answered_ = false;
  if (!std::exchange(sent_, false)) return;
  std::swap(keys_, sentKeys_);
  foundOf_.resize(keys_.size());
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // Repeated keys share one slot: A, B, A gives foundOf_ 0, 1, 0. Slots in found_ are reused, so
    // their row count must restart at 0.
    const auto [entry, added] = index_.try_emplace(keys_[i], distinct);
    if (added) {
      if (found_.size() <= distinct) found_.emplace_back();
      found_[distinct++].rows = 0;
    }
    foundOf_[i] = entry->second;
  }
  next_ = 0;
  db::Row row;
  db::Status status;
  while ((status = query_.Fetch(row)).code() == db::kOk) {
    const auto entry = index_.find(row.front().text);
    // Leaving here keeps status at kOk, not kNoData, so the check after the loop discards the
    // whole batch.
    if (row.front().null || entry == index_.end()) break;
    Found& found = found_[entry->second];
    if (found.rows++ == 0) found.first.assign(row.begin() + 1, row.end());
  }
  query_.Close();
  if (status.code() != db::kNoData) {
    index_.clear();
    return;
  }
  answered_ = true;
}

BatchLookup::Answer BatchLookup::Find(const std::string& key, db::Row& row) const {
  if (!answered_) return Answer::kUnknown;
  std::size_t at = 0;
  // Keys asked for in the order sent need no index_ search; a key out of turn does, and leaves
  // next_ where it was.
  if (next_ < keys_.size() && keys_[next_] == key) {
    at = foundOf_[next_++];
  } else {
    const auto entry = index_.find(key);
    if (entry == index_.end()) return Answer::kUnknown;
    at = entry->second;
  }
  const Found& found = found_[at];
  // Only the first row was kept, so several rows cannot be answered from here.
  if (found.rows > 1) return Answer::kUnknown;
  if (found.rows == 0) return Answer::kNoRow;
  row = found.first;
  return Answer::kRow;
}

}  // namespace sstkez
