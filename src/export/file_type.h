// A file type as a value: its code and usage line, its messages, its record
// layout, its cursor, its update file and the few hooks a writer needs. The
// frame (export/frame.h) runs every file type from such a row.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/client.h"
#include "db/dialect.h"
#include "export/context.h"
#include "export/layout.h"
#include "export/output_file.h"
#include "export/result.h"

namespace sstkez {

inline constexpr int kNoField = -1;

// One output column of a writer's cursor and the record field it fills.
// Text arrives cut to `capacity` characters (0: the field's width); a number
// is written in decimal and cut alike. A NULL leaves the field as it was
// (its initial value). With kNoField the value is only read by the hooks
// (`capacity` 0 then means no cut).
struct ColumnSpec {
  int field = kNoField;
  db::ColumnType type = db::ColumnType::kText;
  std::size_t capacity = 0;
  bool indicator = true;
};

constexpr ColumnSpec TextColumn(int field, std::size_t capacity = 0, bool indicator = true) {
  return {field, db::ColumnType::kText, capacity, indicator};
}
constexpr ColumnSpec IntColumn(int field, std::size_t capacity = 0) {
  return {field, db::ColumnType::kInt, capacity, true};
}

// A value bound to the cursor's placeholders, in order.
enum class Bind {
  kTenantNumber,  // the current tenant number
  kSelection,     // the update writer's selection value (control area, badge number)
};

// The statement text for the connection's dialect. `schema` is the current
// schema name (a plain identifier) and `selective` asks for the variant
// restricted to one selection value.
using SqlBuilder = std::string (*)(const db::Dialect& dialect, const std::string& schema,
                                   bool selective);

// A writer's cursor: statement, columns, binds and how its fetch reads.
struct CursorSpec {
  SqlBuilder sql = nullptr;
  std::span<const ColumnSpec> columns = {};
  std::span<const Bind> binds = {};           // full file
  std::span<const Bind> selectiveBinds = {};  // update file
  db::FetchRule fetch = {};
};

// The per-writer part of a run that is not data: lookups per row, records
// that are not one per row, state across rows. Every hook is optional.
class RowHandler {
 public:
  virtual ~RowHandler() = default;
  // Once per writer call, after the opening line.
  virtual void Start(ExportContext& /*ctx*/) {}
  // Before the cursor opens (once per tenant in the tenant loop).
  virtual void BeforeCursor(ExportContext& /*ctx*/) {}
  // After BeforeCursor: may replace the cursor's statement `sql` by one that
  // also selects the values of per-row lookups, appending the columns it adds
  // to `columns`; true when it did. A joined statement that cannot be opened
  // (other than for a lost connection) gives way to the plain one, after
  // UnjoinLookups.
  virtual bool JoinLookups(ExportContext& /*ctx*/, std::string& /*sql*/,
                           std::vector<db::Column>& /*columns*/) {
    return false;
  }
  virtual void UnjoinLookups(ExportContext& /*ctx*/) {}
  // Rows the frame fetches ahead and hands to OnBatch before their OnRow
  // calls; 0 (the default) hands every row to OnRow as it arrives.
  virtual std::size_t BatchRows(ExportContext& /*ctx*/) { return 0; }
  // The next fetched rows (at most BatchRows(), in cursor order): the place
  // for one lookup per batch instead of one per row. kDone goes on; any
  // other result ends the file before these rows (logged here). A fetch
  // failure after the batch's last row is reported after their OnRow calls.
  virtual Result OnBatch(ExportContext& /*ctx*/, std::span<const db::Row> /*rows*/) {
    return Result::kDone;
  }
  // True when OnBatch only starts its lookups (the engine may run them
  // while the frame works): the frame then writes the rows of the batch
  // before and calls ReceiveBatch before the rows of this one go to OnRow.
  virtual bool SendsBatches(ExportContext& /*ctx*/) { return false; }
  virtual void ReceiveBatch(ExportContext& /*ctx*/) {}
  // One fetched row: `record` holds what the columns and the tenant fields
  // filled. Writes 0..n records to `out`. kDone goes on; any other result
  // ends the file (a database failure is logged here, a failed write by the
  // frame).
  virtual Result OnRow(ExportContext& /*ctx*/, const db::Row& /*row*/, Record& record,
                       OutputFile& out) {
    return out.Write(record);
  }
  // After the cursor closed, also after a failure.
  virtual void AfterCursor(ExportContext& /*ctx*/) {}
};

// Makes the hooks of one writer call; `selection` is null for the full file.
using HandlerFactory = std::unique_ptr<RowHandler> (*)(ExportContext& ctx,
                                                       const std::string* selection);

// The update file of a file type, written for one selection value by the
// selective job, in the folder named by the output path.
struct UpdateFile {
  const char* fileName = nullptr;  // e.g. "idstamm_upd.imp"; also its first-write flag
  const char* writer = nullptr;    // e.g. "Fill_IDSTAMM_Upd"
  // "%s" path and "%s" selection, or the path only when `openingHasSelection`
  // is false.
  const char* openingFormat = nullptr;
  bool openingHasSelection = true;
  bool openingOnlyInDebug = false;
  const char* openFailFormat = "Oeffnen der Datei %s fehlgeschlagen";
  const char* openFailure = nullptr;   // "... RC: %ld"
  const char* fetchFailure = nullptr;  // "... RC: %ld"
  const char* jobFailure = nullptr;    // the selective job's message for a failed call
  std::size_t selectionCapacity = 0;   // the selection is bound cut to this (0: whole)
};

struct FileType {
  const char* code = nullptr;    // three characters, e.g. "IDN"
  const char* usage = nullptr;   // its line in the usage text, e.g. "IDN  f. Datei IDStamm"
  const char* writer = nullptr;  // e.g. "Fill_IDStamm"
  bool tenantLoop = false;
  const char* openingFormat = "Importdatei : %s fuellen...";
  const char* openFailFormat = "Oeffnen der Datei %s fehlgeschlagen";
  const char* tenantLineFormat = "Schema:%s Lizenz:%s Mandant:%s";
  const char* openFailure = nullptr;   // the cursor's open failed: "... RC: %ld"
  const char* fetchFailure = nullptr;  // its fetch failed: "... RC: %ld"
  Layout layout = {};
  CursorSpec cursor = {};
  // Fields that take the current licence and tenant number (kNoField: none).
  int licenceField = kNoField;
  int tenantField = kNoField;
  // Turns a row's record into the written one where a field is more than its
  // column (a mapped status, a trimmed text, a default); runs before the hooks.
  void (*adjust)(const db::Row& row, Record& record) = nullptr;
  HandlerFactory handler = nullptr;
  const UpdateFile* update = nullptr;
};

}  // namespace sstkez
