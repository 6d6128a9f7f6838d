// The per-row lookups of a file type, as its row handler asks for them. Each
// is the row's own statement (the reference, as on Oracle); where the
// dialect allows, a batch of rows is answered faster: by one statement for
// the batch's keys (export/batch_lookup.h) where the dialect batches
// lookups, or, where it sends every row's statements, by the same
// statements run ahead on the lookup connections
// (export/lookup_connections.h). What the faster way cannot answer for
// certain (several rows for a key, a failed batch, other values than sent)
// the row's own statement answers on the session's connection.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "db/client.h"
#include "export/batch_lookup.h"
#include "export/context.h"
#include "export/lookup_connections.h"

namespace sstkez {

struct RowLookupSpec {
  std::string sql;  // the row's own statement
  std::vector<db::Column> columns;
  // The row's key values, bound `keyRepeat` times in a row.
  std::vector<db::BindValue> keyTypes = {std::string()};
  int keyRepeat = 1;
  db::Mode mode = db::Mode::kSmall;  // or kTolerant for a lookup whose errors are ignored
  LookupRead read = LookupRead::kOne;
  // The statement for a batch of keys (the key's text first, then the
  // columns; see BatchLookup); empty: none.
  std::string batchSql;
};

class RowLookups {
 public:
  // Prepares each lookup's own statement on the session's connection; the
  // status of each is kept and returned by every Read of it. Before the
  // cursor opens.
  void Prepare(ExportContext& ctx, std::vector<RowLookupSpec> specs);

  // Prepares the faster way the dialect allows: the batch statements, or,
  // with `runAhead` (a full file), the statements on the lookup
  // connections. Before the cursor opens; after Prepare.
  void PrepareFaster(ExportContext& ctx, bool runAhead);

  const db::Status& prepared(std::size_t lookup) const { return lookups_[lookup].prepared; }

  // Rows the frame hands to Send at a time (0: no faster way).
  std::size_t BatchRows() const;

  // Starts the lookups of a batch of rows, one key per row (at most
  // BatchRows()); Read answers from the batch received before until
  // Receive takes these.
  void Send(std::span<const db::Binds> keys);
  void Receive();

  // The lookups that follow are those of the next row of the batch received.
  void NextRow();

  // The lookup's answer for `key` (the current row's) into `row`: kOk
  // (also kNullNoIndicator) with the row, kNoData, kTooManyRows (kOne), or
  // the error status of the statement, its preparation or its opening.
  db::Status Read(std::size_t lookup, const db::Binds& key, db::Row& row);

 private:
  struct Lookup {
    RowLookupSpec spec;
    db::Query own;
    db::Status prepared;
    BatchLookup batch;
    bool batched = false;
    int ahead = -1;           // its statement on the lookup connections
    std::size_t request = 0;  // its request among a row's
  };
  // The lookup's values for `key`.
  static db::Binds Binds(const Lookup& lookup, const db::Binds& key);

  std::vector<Lookup> lookups_;
  LookupConnections* ahead_ = nullptr;
  std::size_t requestsPerRow_ = 0;
  std::size_t rowOfBatch_ = 0;
  std::size_t firstRequest_ = 0;
  std::vector<std::string> batchKeys_;
};

}  // namespace sstkez
