/*
 * Turns one file type's description into one output file and reports a single Result for it.
 * RunWriter opens the file, chooses the hooks and sends the rows through WriteRows, once for a
 * single cursor or once per tenant under TenantLoop, then closes the file and logs how it ended.
 * The tenant values travel in ctx.current, which must be set before WriteRows builds its binds and
 * statement. The lookup connections also live in the context and outlast a writer call only while
 * a KeepLookupConnections is alive. The first result other than kDone stops the rows and is the
 * one returned.
 */
#include "export/frame.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <utility>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"

namespace sstkez {

// The pointer alone decides: an empty selection string still means an update file.
db::Mode CursorMode(const std::string* selection) {
  return selection != nullptr ? db::Mode::kBuffered : db::Mode::kStream;
}

namespace {

// What a run of rows ends with, and whether the frame's final line follows:
// a first cursor that cannot be opened, and exhausted memory, end a writer
// without it.
struct Outcome {
  Result result = Result::kDone;
  // RunWriter reads this for kDbFailed only; the other results log the same lines whatever it
  // holds.
  bool finalLine = true;
};

// Keeps the order of the type's columns, so row[i] in FillRecord belongs to columns[i]. A text
// column with capacity 0 that fills a field 8 wide is asked for with 8; a number goes with 0 and
// is cut later, in FillRecord.
std::vector<db::Column> Columns(const FileType& type) {
  std::vector<db::Column> columns;
  for (const ColumnSpec& spec : type.cursor.columns) {
    std::size_t capacity = spec.capacity;
    if (capacity == 0 && spec.field != kNoField) {
      capacity = type.layout[static_cast<std::size_t>(spec.field)].width;
    }
    columns.push_back(
        {spec.type, spec.type == db::ColumnType::kText ? capacity : 0, spec.indicator});
  }
  return columns;
}

// The values must come in the order of the statement's placeholders. A full file's binds may name
// only the tenant number, as there is no selection to read then.
db::Binds Binds(const ExportContext& ctx, const FileType& type, const std::string* selection) {
  db::Binds binds;
  for (Bind bind : selection != nullptr ? type.cursor.selectiveBinds : type.cursor.binds) {
    if (bind == Bind::kTenantNumber) {
      binds.emplace_back(ctx.current.number);
    } else {
      const std::size_t capacity = type.update->selectionCapacity;
      binds.emplace_back(capacity > 0 ? Cut(*selection, capacity) : *selection);
    }
  }
  return binds;
}

// Fills the fields the columns name; a NULL leaves the field as it is.
void FillRecord(const FileType& type, const db::Row& row, Record& record) {
  // Runs over the type's own columns, not the row's: values a joined lookup appended lie behind
  // them and are left to the hooks.
  for (std::size_t i = 0; i < type.cursor.columns.size(); ++i) {
    const ColumnSpec& spec = type.cursor.columns[i];
    if (spec.field == kNoField || row[i].null) continue;
    std::string& value = record[static_cast<std::size_t>(spec.field)];
    const std::size_t capacity =
        spec.capacity > 0 ? spec.capacity : type.layout[static_cast<std::size_t>(spec.field)].width;
    switch (spec.type) {
      case db::ColumnType::kText:
        value = row[i].text;
        break;
      case db::ColumnType::kInt: {
        // Room for a 64-bit integer, which takes at most 20 characters with its sign. to_chars
        // writes no terminating zero, so the length comes from the end pointer.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, row[i].integer).ptr;
        // The cut keeps the leading digits: 12345 with a capacity of 3 becomes "123".
        value.assign(digits,
                     std::min<std::size_t>(static_cast<std::size_t>(end - digits), capacity));
        break;
      }
      case db::ColumnType::kDouble:
        value = Cut(Format("%g", row[i].real), capacity);
        break;
    }
  }
}

// The rows of one cursor into `out`. `firstCursor` says whether a cursor that
// cannot be opened ends the writer without its final line.
Outcome WriteRows(ExportContext& ctx, const FileType& type, const std::string* selection,
                  OutputFile& out, RowHandler& handler, bool firstCursor) {
  const db::Dialect& dialect = ctx.db().dialect();
  const char* openFailure = selection != nullptr ? type.update->openFailure : type.openFailure;
  const char* fetchFailure = selection != nullptr ? type.update->fetchFailure : type.fetchFailure;
  handler.BeforeCursor(ctx);
  db::Query cursor;
  db::Status status;
  // An empty schema name passes, since ctx.current is empty until a tenant is set. Any other name
  // that is no plain identifier becomes an error status before a statement is built from it.
  if (!db::IsPlainIdentifier(ctx.current.schema) && !ctx.current.schema.empty()) {
    status = db::kInvalidSchemaName;
  } else {
    const db::Binds binds = Binds(ctx, type, selection);
    // Both attempts below use the same `cursor` and binds; a second call prepares it anew. Reading
    // ahead is asked for between Prepare and Open, and a failed Prepare skips both later steps.
    const auto open = [&](const std::string& sql, std::vector<db::Column> columns) {
      db::Status opened =
          ctx.db().Prepare(sql, std::move(columns), binds, CursorMode(selection), cursor);
      if (opened.ok()) cursor.ReadAhead();
      if (opened.ok()) opened = cursor.Open(binds);
      return opened;
    };
    const std::string sql = type.cursor.sql(dialect, ctx.current.schema, selection != nullptr);
    // The hook changes copies, so `sql` stays intact for the plain attempt.
    std::string joinedSql = sql;
    std::vector<db::Column> joinedColumns = Columns(type);
    if (handler.JoinLookups(ctx, joinedSql, joinedColumns)) {
      status = open(joinedSql, std::move(joinedColumns));
      // After a lost connection the plain statement would fail as well, so that status is kept.
      // Otherwise the hooks must learn that the join is gone before rows arrive without the added
      // columns.
      if (!status.ok() && !status.IsConnectionLoss()) {
        handler.UnjoinLookups(ctx);
        status = open(sql, Columns(type));
      }
    } else {
      status = open(sql, Columns(type));
    }
  }
  if (!status.ok()) {
    LogStatus(ctx, openFailure, status);
    handler.AfterCursor(ctx);
    return {Result::kDbFailed, !firstCursor};
  }

  Outcome outcome;
  // One record serves all rows. Without the reset before each fill, a NULL column would show the
  // previous row's value.
  Record record = NewRecord(type.layout);
  const auto write = [&](std::span<const db::Row> batch) {
    for (const db::Row& row : batch) {
      ResetRecord(type.layout, record);
      FillRecord(type, row, record);
      // The tenant values come after the columns and win where both name the same field; `adjust`
      // and then OnRow see the result of both.
      if (type.licenceField != kNoField) {
        record[static_cast<std::size_t>(type.licenceField)] = ctx.current.licence;
      }
      if (type.tenantField != kNoField) {
        record[static_cast<std::size_t>(type.tenantField)] = ctx.current.number;
      }
      if (type.adjust != nullptr) type.adjust(row, record);
      const Result result = handler.OnRow(ctx, row, record, out);
      if (result != Result::kDone) return result;
    }
    return Result::kDone;
  };
  // Without batches the loop below runs with a batch of one row and never calls OnBatch.
  const std::size_t asked = handler.BatchRows(ctx);
  const bool batched = asked > 0;
  const bool sends = batched && handler.SendsBatches(ctx);
  const std::size_t batchRows = batched ? asked : 1;
  std::vector<db::Row> rows(batchRows);
  // With sent lookups: the batch before, whose answers are in, to write
  // while this batch's lookups run.
  std::vector<db::Row> before(sends ? batchRows : 0);
  std::size_t waiting = 0;
  bool more = true;
  // With sent lookups, batches of 3 and 7 rows: round one sends 1-3 and receives them; round two
  // sends 4-6, writes 1-3 and receives; round three fetches only row 7, sends it, writes 4-6,
  // receives and writes 7 at once. With 6 rows, round three fetches nothing and just writes 4-6.
  while (more && outcome.result == Result::kDone) {
    // Fetch ahead up to a batch; a failure is reported after the rows before it.
    std::size_t fetched = 0;
    while (fetched < batchRows) {
      status = cursor.Next(rows[fetched], type.cursor.fetch);
      if (!status.ok()) break;
      ++fetched;
    }
    // False at the end of the rows and on a failure alike; `status` keeps which it was for the
    // check at the end of the round. A batch that fills up leaves it true, even if no row follows.
    more = status.ok();
    if (batched && fetched > 0) {
      outcome.result = handler.OnBatch(ctx, std::span<const db::Row>(rows.data(), fetched));
    }
    if (sends) {
      // The rows before were complete before this batch's lookups began.
      const Result result = write(std::span<const db::Row>(before.data(), waiting));
      waiting = 0;
      if (outcome.result == Result::kDone) outcome.result = result;
      if (outcome.result == Result::kDone && fetched > 0) {
        handler.ReceiveBatch(ctx);
        // Swapping exchanges the buffers and moves no row, so a span kept from OnBatch still
        // points at the same rows. The older buffer is fetched into next.
        std::swap(rows, before);
        waiting = fetched;
        // No further round will come to write these rows, so they go out now.
        if (!more) {
          outcome.result = write(std::span<const db::Row>(before.data(), waiting));
          waiting = 0;
        }
      }
    } else if (outcome.result == Result::kDone) {
      outcome.result = write(std::span<const db::Row>(rows.data(), fetched));
    }
    // kNoData is the normal end. Any other status becomes the result only if the rows before it
    // were written without a failure.
    if (outcome.result == Result::kDone && !more && status.code() != db::kNoData) {
      LogStatus(ctx, fetchFailure, status);
      outcome.result = Result::kDbFailed;
    }
  }
  cursor.Close();
  handler.AfterCursor(ctx);
  if (outcome.result == Result::kNoMemory) outcome.finalLine = false;
  return outcome;
}

db::Status SQLOpenQvs112Mnd(ExportContext& ctx, db::Query& cursor) {
  // Read whole at open: the tenant list is short, and no statement may stay
  // active while the tenant schemas are switched.
  return db::OpenQuery(ctx.db(), cursor, TenantCursorSql(),
                       {db::Text(30), db::Text(50), db::Text(30), db::Text(5)}, {},
                       db::Mode::kBuffered);
}

// 0 a tenant, 1403 no more (also for -1002), else the error status; -1405 is
// a tenant.
db::Status SQLFetchQvs112Mnd(db::Query& cursor, TenantRow& row) {
  db::Row fields;
  db::Status status = cursor.Next(fields);
  if (!status.ok()) return status;
  // The indexes follow the select list of TenantCursorSql and the widths in SQLOpenQvs112Mnd; the
  // three must change together.
  row.licence = fields[0].text;
  row.number = fields[1].text;
  row.schema = fields[2].text;
  row.site = fields[3].text;
  return db::kOk;
}

// One tenant of the tenant loop: false, logged, when its schema name is
// refused.
bool StartTenant(ExportContext& ctx, const FileType& type, const TenantRow& row) {
  // The message takes its values from `row`, because a refused tenant is not copied to
  // ctx.current. A schema switch the engine rejects still counts as started.
  if (!SwitchTenant(ctx, row)) {
    ctx.Log(Format("Fehler: Schemaname '%s' von Mandant %s ungueltig ! RC: %ld", row.schema.c_str(),
                   row.number.c_str(), db::kInvalidSchemaName));
    return false;
  }
  ctx.Log(Format(type.tenantLineFormat, ctx.current.schema.c_str(), ctx.current.licence.c_str(),
                 ctx.current.number.c_str()));
  return true;
}

Outcome TenantLoop(ExportContext& ctx, const FileType& type, OutputFile& out, RowHandler& handler) {
  db::Query tenants;
  db::Status status = SQLOpenQvs112Mnd(ctx, tenants);
  if (!status.ok()) {
    LogStatus(ctx, "Fehler in Fkt. SQLOpenQvs112Mnd(). RC: %ld", status);
    return {Result::kDbFailed, false};
  }
  for (;;) {
    // Cleared before each fetch, so no tenant's values remain once the list ends or a fetch fails.
    ctx.current = TenantRow{};
    TenantRow row;
    status = SQLFetchQvs112Mnd(tenants, row);
    if (status.code() == db::kNoData) break;
    if (!status.ok()) {
      LogStatus(ctx, "Fehler in Fkt. SQLFetchQvs112Mnd(). RC: %ld", status);
      return {Result::kDbFailed, true};
    }
    if (!StartTenant(ctx, type, row)) return {Result::kDbFailed, true};
    // Passing false keeps the final line when a tenant's cursor cannot be opened. The first tenant
    // that fails ends the whole file; an empty tenant list gives a complete file.
    const Outcome outcome = WriteRows(ctx, type, nullptr, out, handler, false);
    if (outcome.result != Result::kDone) return outcome;
  }
  return {};
}

// `selection` set: the update file of that value; `tenant` set: the full
// file with that tenant alone. `given`: the writer's hooks, or null for those
// of the file type.
Result RunWriter(ExportContext& ctx, const FileType& type, const std::string* selection,
                 RowHandler* given, const TenantRow* tenant = nullptr) {
  OutputFile out(ctx, type.layout);
  const UpdateFile* update = selection != nullptr ? type.update : nullptr;
  const std::string path = update != nullptr ? UpdatePath(ctx, update->fileName) : ctx.outputPath;
  const bool opened = update != nullptr ? out.OpenUpdate(path, ctx.firstWrite, update->fileName)
                                        : out.OpenFull(path);
  if (!opened) {
    ctx.Log(Format(update != nullptr ? update->openFailFormat : type.openFailFormat, path.c_str()));
    ctx.Log("Systemmeldung: " + out.error());
    return Result::kFileFailed;
  }
  if (update == nullptr) {
    ctx.Log(Format(type.openingFormat, path.c_str()));
  } else if (!update->openingOnlyInDebug || ctx.debug()) {
    ctx.Log(update->openingHasSelection
                ? Format(update->openingFormat, path.c_str(), selection->c_str())
                : Format(update->openingFormat, path.c_str()));
  }

  // `own` only holds hooks made here; given ones stay the caller's. It is destroyed after the
  // lookup connections are released below, so a handler's destructor must not use them. A type
  // without a factory gets the default hooks, which write each record as filled.
  std::unique_ptr<RowHandler> own;
  if (given == nullptr) {
    own = type.handler != nullptr ? type.handler(ctx, selection) : std::make_unique<RowHandler>();
  }
  RowHandler& handler = given != nullptr ? *given : *own;
  // The same handler then serves every tenant, so what it gathers carries over from one tenant to
  // the next unless its BeforeCursor clears it.
  handler.Start(ctx);
  Outcome outcome;
  // An update file never loops over tenants, even for a tenant-loop type: it uses the tenant
  // already in ctx.current.
  if (!type.tenantLoop || update != nullptr) {
    outcome = WriteRows(ctx, type, selection, out, handler, true);
  } else if (tenant == nullptr) {
    outcome = TenantLoop(ctx, type, out, handler);
  } else if (StartTenant(ctx, type, *tenant)) {
    outcome = WriteRows(ctx, type, nullptr, out, handler, false);
  } else {
    outcome = {Result::kDbFailed, true};
  }
  // The lookup connections go with the rows, unless they are kept; kept,
  // their answers do.
  if (!ctx.lookupsAheadKept) {
    ctx.lookupsAhead.reset();
    ctx.lookupsAheadTried = false;
  } else if (ctx.lookupsAhead != nullptr) {
    ctx.lookupsAhead->Forget();
  }
  // Only a complete file is put in place. The first failure is the one
  // reported; a close that fails spoils only a file that was complete.
  if (!out.Close(outcome.result == Result::kDone) && outcome.result == Result::kDone) {
    outcome.result = Result::kFileFailed;
  }
  switch (outcome.result) {
    case Result::kDone:
      ctx.Log(Format("Import %s fertig.", path.c_str()));
      break;
    case Result::kDbFailed:
      if (outcome.finalLine) ctx.Log(Format("Import %s fehlgeschlagen.", path.c_str()));
      break;
    case Result::kFileFailed:
      ctx.Log(Format("Schreiben der Datei %s fehlgeschlagen", path.c_str()));
      ctx.Log("Systemmeldung: " + out.error());
      break;
    case Result::kNoMemory:
      break;
  }
  return outcome.result;
}

}  // namespace

Result WriteFile(ExportContext& ctx, const FileType& type) {
  return RunWriter(ctx, type, nullptr, nullptr);
}

Result WriteTenantFile(ExportContext& ctx, const FileType& type, const TenantRow& tenant) {
  return RunWriter(ctx, type, nullptr, nullptr, &tenant);
}

Result WriteUpdateFile(ExportContext& ctx, const FileType& type, const std::string& selection) {
  return RunWriter(ctx, type, &selection, nullptr);
}

// Start runs on `handler` again at each call, so state meant to last from one selection to the
// next must survive it.
Result WriteUpdateFile(ExportContext& ctx, const FileType& type, const std::string& selection,
                       RowHandler& handler) {
  return RunWriter(ctx, type, &selection, &handler);
}

LookupConnections* LookupAheadConnections(ExportContext& ctx) {
  if (!ctx.lookupsAheadTried) {
    // Set before the attempt, so a null result is remembered and not tried again for the same
    // file. The context owns what is returned; callers must not keep the pointer beyond the writer
    // call.
    ctx.lookupsAheadTried = true;
    if (!ctx.db().dialect().BatchesLookups()) {
      ctx.lookupsAhead = LookupConnections::Open(ctx.session, ctx.lookupConnections);
    }
  }
  return ctx.lookupsAhead.get();
}

// Opens nothing itself; the first LookupAheadConnections call does. The flag is not counted, so of
// two living at once the first to go closes the connections for both.
KeepLookupConnections::KeepLookupConnections(ExportContext& ctx) : ctx_(ctx) {
  ctx_.lookupsAheadKept = true;
}

KeepLookupConnections::~KeepLookupConnections() {
  ctx_.lookupsAheadKept = false;
  ctx_.lookupsAhead.reset();
  ctx_.lookupsAheadTried = false;
}

std::string UpdatePath(const ExportContext& ctx, std::string_view fileName) {
  // The doubled slash acts as one separator and appears as such in the log lines: "out" and
  // "a.imp" give "out//a.imp".
  return ctx.outputPath + "//" + std::string(fileName);
}

bool SwitchTenant(ExportContext& ctx, const TenantRow& tenant) {
  // Checked before anything changes: a refusal leaves the connection's schema and ctx.current as
  // they were. A name of 20 characters still fits, one of 21 does not.
  if (tenant.schema.size() > kSchemaNameLimit || !db::IsPlainIdentifier(tenant.schema)) {
    return false;
  }
  // A failed switch is logged with the engine's reason; the writer's
  // queries then fail on their own.
  const db::Status switched = ctx.session.dbSetSchema(tenant.schema);
  if (!switched.ok()) LogStatus(ctx, "Fehler in Fkt. dbSetSchema(). RC: %ld", switched);
  // Set even after a failed switch, so the following log lines name this tenant. A licence
  // "1234567" is kept as "12345"; the schema name is not cut, as its length was checked above.
  ctx.current.licence = Cut(tenant.licence, kTenantValueLimit);
  ctx.current.number = Cut(tenant.number, kTenantValueLimit);
  ctx.current.schema = tenant.schema;
  ctx.current.site = Cut(tenant.site, kTenantValueLimit);
  return true;
}

// `format` must not be null and must hold exactly one "%ld". WriteRows passes the type's failure
// texts unchecked, so every file type and update file has to set them.
void LogStatus(ExportContext& ctx, const char* format, const db::Status& status) {
  ctx.LogDb(Format(format, status.code()), status);
}

// The table is named with its schema, so the statement does not depend on the current one. There
// is no ordering: the tenants come in whatever order the engine returns them.
std::string TenantCursorSql() {
  return "select MNDLIZ ,MNDNUM ,MNDSCH ,MNDSTO  from qvsystem.qvs112mnd where (MNDKON=0 and "
         "MNDSCH is  not null )";
}

}  // namespace sstkez
