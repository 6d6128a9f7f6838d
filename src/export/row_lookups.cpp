/*
 * Answers each row's lookups from work already done where that can be relied on, and otherwise by
 * the row's own statement. Prepare comes first, then either PrepareJoined with AddJoinedColumns,
 * or PrepareFaster, which sets up batch statements or run-ahead requests. Without a join, Send
 * starts the lookups for a group of keys, Receive makes their answers current, and NextRow goes
 * before the Reads of each row. Read tries the joined cursor row, then the run-ahead answer, then
 * the batch. Run-ahead answers are found by counting, so NextRow must run once per row, in the
 * order of the keys sent.
 */
#include "export/row_lookups.h"

#include <algorithm>
#include <utility>

#include "export/frame.h"

namespace sstkez {

void RowLookups::Prepare(ExportContext& ctx, std::vector<RowLookupSpec> specs) {
  // Fresh entries drop the batch and run-ahead settings of an earlier call, so the faster way has
  // to be prepared again after this.
  lookups_ = std::vector<Lookup>(specs.size());
  ahead_ = nullptr;
  requestsPerRow_ = 0;
  joined_ = false;
  cursorRow_ = nullptr;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    Lookup& lookup = lookups_[i];
    lookup.spec = std::move(specs[i]);
    std::vector<db::BindValue> bindTypes;
    for (int n = 0; n < lookup.spec.keyRepeat; ++n) {
      bindTypes.insert(bindTypes.end(), lookup.spec.keyTypes.begin(), lookup.spec.keyTypes.end());
    }
    lookup.prepared = ctx.db().Prepare(lookup.spec.sql, lookup.spec.columns, std::move(bindTypes),
                                       lookup.spec.mode, lookup.own);
  }
}

bool RowLookups::PrepareJoined(ExportContext& ctx) {
  // One lookup that failed to prepare keeps the join off for all of them, since the joined columns
  // cover every lookup.
  joined_ = ctx.db().dialect().JoinsLookups() &&
            std::all_of(lookups_.begin(), lookups_.end(),
                        [](const Lookup& lookup) { return lookup.prepared.ok(); });
  return joined_;
}

void RowLookups::AddJoinedColumns(std::vector<db::Column>& columns) {
  joinedKeyColumn_ = columns.size();
  columns.push_back(db::Text(0));
  for (Lookup& lookup : lookups_) {
    // With 5 cursor columns and lookups of 2 and 3 values, the key is column 5, the first count 6
    // with its values in 7 and 8, and the second count 9 with its values in 10 to 12.
    lookup.joinedColumn = columns.size();
    columns.push_back(db::Int());
    const std::vector<db::Column>& values =
        lookup.spec.joinedColumns.empty() ? lookup.spec.columns : lookup.spec.joinedColumns;
    columns.insert(columns.end(), values.begin(), values.end());
  }
}

void RowLookups::PrepareFaster(ExportContext& ctx, bool runAhead) {
  if (ctx.db().dialect().BatchesLookups()) {
    for (Lookup& lookup : lookups_) {
      if (lookup.spec.batchSql.empty()) continue;
      std::vector<db::Column> columns = lookup.spec.columns;
      columns.insert(columns.begin(), db::Text(0));
      lookup.batch.Prepare(ctx.db(), lookup.spec.batchSql, std::move(columns));
      lookup.batched = true;
    }
    // Run-ahead is not tried here even if no lookup has a batch statement; ahead_ stays null,
    // which sends Send, Receive and Read down the batch path.
    return;
  }
  ahead_ = runAhead ? LookupAheadConnections(ctx) : nullptr;
  if (ahead_ == nullptr) return;
  for (Lookup& lookup : lookups_) {
    if (!lookup.prepared.ok()) continue;
    std::vector<db::BindValue> bindTypes = Binds(lookup, lookup.spec.keyTypes);
    lookup.ahead = ahead_->Add(ctx.current.schema, lookup.spec.sql, lookup.spec.columns,
                               std::move(bindTypes), lookup.spec.mode, lookup.spec.read);
    // Numbers run in lookup order without gaps for lookups that failed to prepare, matching the
    // order in which Send queues a row's requests.
    lookup.request = requestsPerRow_++;
  }
}

std::size_t RowLookups::BatchRows() const {
  if (ahead_ != nullptr) return kRowsAhead;
  for (const Lookup& lookup : lookups_) {
    if (lookup.batched) return kBatchKeys;
  }
  return 0;
}

void RowLookups::Send(std::span<const db::Binds> keys) {
  if (ahead_ != nullptr) {
    std::vector<LookupRequest> requests;
    requests.reserve(keys.size() * requestsPerRow_);
    for (const db::Binds& key : keys) {
      for (const Lookup& lookup : lookups_) {
        if (lookup.ahead >= 0) requests.push_back({lookup.ahead, Binds(lookup, key)});
      }
    }
    ahead_->Send(std::move(requests));
    return;
  }
  batchKeys_.clear();
  for (const db::Binds& key : keys) {
    const std::string* text = key.empty() ? nullptr : std::get_if<std::string>(&key[0]);
    // A key that is missing or not text still takes a place, as an empty string; Read never asks
    // the batch about such a key.
    batchKeys_.push_back(text != nullptr ? *text : std::string());
  }
  for (Lookup& lookup : lookups_) {
    if (lookup.batched) lookup.batch.Send(batchKeys_);
  }
}

void RowLookups::Receive() {
  rowOfBatch_ = 0;
  if (ahead_ != nullptr) {
    ahead_->Receive();
    return;
  }
  for (Lookup& lookup : lookups_) {
    if (lookup.batched) lookup.batch.Receive();
  }
}

// With 3 requests per row, successive calls after Receive set the first request to 0, 3, 6.
void RowLookups::NextRow() { firstRequest_ = rowOfBatch_++ * requestsPerRow_; }

void RowLookups::NextRow(const db::Row& row) {
  NextRow();
  // Only the address is kept, so the row must stay alive while Read is used.
  cursorRow_ = &row;
}

BatchLookup::Answer RowLookups::FromJoin(const Lookup& lookup, const db::Binds& key,
                                         db::Row& row) const {
  using Answer = BatchLookup::Answer;
  if (!joined_ || cursorRow_ == nullptr || key.size() != 1) return Answer::kUnknown;
  // Only a key the statement would bind as the joined one: not NULL, not
  // cut, and no character the conversion to Windows-1252 may have changed.
  const std::string* text = std::get_if<std::string>(&key[0]);
  const db::Field& joinedKey = (*cursorRow_)[joinedKeyColumn_];
  if (text == nullptr || joinedKey.null || joinedKey.text != *text) return Answer::kUnknown;
  for (const char c : joinedKey.text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || c == '?') return Answer::kUnknown;
  }
  const db::Field& rows = (*cursorRow_)[lookup.joinedColumn];
  if (rows.null || rows.integer == 0) return Answer::kNoRow;
  // With several rows the join holds the values of just one, so the own statement has to decide
  // between an error and its first row.
  if (rows.integer != 1) return Answer::kUnknown;
  const std::size_t values = lookup.spec.joinedColumns.empty() ? lookup.spec.columns.size()
                                                               : lookup.spec.joinedColumns.size();
  const auto first = cursorRow_->begin() + static_cast<std::ptrdiff_t>(lookup.joinedColumn) + 1;
  row.assign(first, first + static_cast<std::ptrdiff_t>(values));
  // A refusal leaves the joined values in `row`; Read then goes on to another source.
  if (lookup.spec.joinedExact != nullptr && !lookup.spec.joinedExact(row)) return Answer::kUnknown;
  return Answer::kRow;
}

db::Binds RowLookups::Binds(const Lookup& lookup, const db::Binds& key) {
  db::Binds binds;
  for (int n = 0; n < lookup.spec.keyRepeat; ++n) binds.insert(binds.end(), key.begin(), key.end());
  return binds;
}

db::Status RowLookups::Read(std::size_t index, const db::Binds& key, db::Row& row) {
  Lookup& lookup = lookups_[index];
  if (!lookup.prepared.ok()) return lookup.prepared;
  switch (FromJoin(lookup, key, row)) {
    case BatchLookup::Answer::kRow:
      return db::kOk;
    case BatchLookup::Answer::kNoRow:
      return db::kNoData;
    case BatchLookup::Answer::kUnknown:
      break;
  }
  const db::Binds binds = Binds(lookup, key);
  if (lookup.ahead >= 0) {
    if (const LookupAnswer* answer =
            ahead_->Answer(firstRequest_ + lookup.request, lookup.ahead, binds)) {
      row = answer->row;
      return answer->status;
    }
  }
  const auto own = [&] {
    if (lookup.spec.read == LookupRead::kOne) return lookup.own.ReadOne(binds, row);
    db::Status status = lookup.own.Open(binds);
    if (status.ok()) status = lookup.own.Fetch(row);
    // Closed after a failed open or fetch too, while the status returned stays that of the failing
    // step.
    lookup.own.Close();
    return status;
  };
  // A batch answers only for a key bound as text, which is what it looked up.
  if (!lookup.batched || key.size() != 1 || !std::holds_alternative<std::string>(key[0])) {
    return own();
  }
  return lookup.batch.ReadOr(std::get<std::string>(key[0]), row, own);
}

}  // namespace sstkez
