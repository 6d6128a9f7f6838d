// The per-row lookups of a file type, as its row handler asks for them. Each
// is the row's own statement (the reference, as on Oracle); where the
// dialect allows, rows are answered faster: by the file's cursor itself
// where the dialect joins lookups into it and the handler's cursor has them
// joined, by one statement for a batch of keys (export/batch_lookup.h) where
// the dialect batches lookups, or, where it sends every row's statements, by
// the same statements run ahead on the lookup connections
// (export/lookup_connections.h). What the faster way cannot answer for
// certain (several rows for a key, a failed batch, other values than sent,
// a key the join may have read otherwise) the row's own statement answers
// on the session's connection.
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
  // The values as a joined cursor gives them (empty: as `columns`), and
  // whether a joined row is one the statement would read alike (null: every
  // row is); a row it refuses is read by the statement.
  std::vector<db::Column> joinedColumns = {};
  bool (*joinedExact)(db::Row& values) = nullptr;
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

  // Where the dialect joins lookups and every lookup prepared: the file's
  // cursor is to carry them (the handler's joined statement), true. Before
  // the cursor opens; after Prepare, instead of PrepareFaster.
  bool PrepareJoined(ExportContext& ctx);
  bool joined() const { return joined_; }
  // The columns the joined statement selects after the cursor's `columns`,
  // appended: the key uncut, then per lookup in order the number of rows
  // its statement finds for the key and the values of one of them.
  void AddJoinedColumns(std::vector<db::Column>& columns);
  // The cursor opened without the join: the rows' own statements answer.
  void Unjoin() { joined_ = false; }

  const db::Status& prepared(std::size_t lookup) const { return lookups_[lookup].prepared; }

  // Rows the frame hands to Send at a time (0: no faster way).
  std::size_t BatchRows() const;

  // Starts the lookups of a batch of rows, one key per row (at most
  // BatchRows()); Read answers from the batch received before until
  // Receive takes these.
  void Send(std::span<const db::Binds> keys);
  void Receive();

  // The lookups that follow are those of the next row of the batch received,
  // or, joined, of the cursor's row `row` (kept until the next call).
  void NextRow();
  void NextRow(const db::Row& row);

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
    int ahead = -1;                // its statement on the lookup connections
    std::size_t request = 0;       // its request among a row's
    std::size_t joinedColumn = 0;  // its row count's column in a joined row
  };
  // The lookup's values for `key`.
  static db::Binds Binds(const Lookup& lookup, const db::Binds& key);
  // The joined answer of `lookup` for `key` from the current cursor row:
  // kRow, kNoRow, or kUnknown where its statement must answer.
  BatchLookup::Answer FromJoin(const Lookup& lookup, const db::Binds& key, db::Row& row) const;

  std::vector<Lookup> lookups_;
  LookupConnections* ahead_ = nullptr;
  std::size_t requestsPerRow_ = 0;
  std::size_t rowOfBatch_ = 0;
  std::size_t firstRequest_ = 0;
  std::vector<std::string> batchKeys_;
  bool joined_ = false;
  std::size_t joinedKeyColumn_ = 0;
  const db::Row* cursorRow_ = nullptr;
};

}  // namespace sstkez
