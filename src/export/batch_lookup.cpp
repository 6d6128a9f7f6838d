#include "export/batch_lookup.h"

#include <utility>

namespace sstkez {

void BatchLookup::Prepare(db::Connection& connection, const std::string& sql,
                          std::vector<db::Column> columns) {
  rows_.clear();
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
    for (std::size_t i = 0; i < kBatchKeys; ++i) {
      std::get<std::string>(binds_[i]).assign(keys[i < keys.size() ? i : keys.size() - 1]);
    }
  }
  if (!query_.Send(binds_).ok()) return;
  sentKeys_.assign(keys.begin(), keys.end());
  sent_ = true;
}

void BatchLookup::Receive() {
  rows_.clear();
  answered_ = false;
  if (!std::exchange(sent_, false)) return;
  for (const std::string& key : sentKeys_) rows_.try_emplace(key);
  db::Row row;
  db::Status status;
  while ((status = query_.Fetch(row)).code() == db::kOk) {
    const auto found = rows_.find(row.front().text);
    if (row.front().null || found == rows_.end()) break;
    if (found->second.rows++ == 0) found->second.first.assign(row.begin() + 1, row.end());
  }
  query_.Close();
  if (status.code() != db::kNoData) {
    rows_.clear();
    return;
  }
  answered_ = true;
}

BatchLookup::Answer BatchLookup::Find(const std::string& key, db::Row& row) const {
  if (!answered_) return Answer::kUnknown;
  const auto found = rows_.find(key);
  if (found == rows_.end() || found->second.rows > 1) return Answer::kUnknown;
  if (found->second.rows == 0) return Answer::kNoRow;
  row = found->second.first;
  return Answer::kRow;
}

}  // namespace sstkez
