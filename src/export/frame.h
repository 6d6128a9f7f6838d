// The export frame: every writer runs through it. It opens the output file
// (full or update), logs the opening line, runs the tenant loop or the one
// cursor, fills each record from its row, calls the writer's hooks, closes,
// and logs the final line.
#pragma once

#include <string>
#include <string_view>

#include "db/client.h"
#include "export/context.h"
#include "export/file_type.h"
#include "export/result.h"

namespace sstkez {

// Writes the full file of `type` to the output path: kDone, kFileFailed (the
// file cannot be opened or written), kDbFailed (records written before the
// failure stay) or kNoMemory.
Result WriteFile(ExportContext& ctx, const FileType& type);

// Appends the records of `selection` to the update file of `type` in the
// folder named by the output path; the first call of the process starts the
// file afresh. The records are put in place by PublishUpdateFiles
// (export/output_file.h). Results as WriteFile.
// REQUIRES: type.update != nullptr. For a tenant's data, ctx.current and the
// connection's current schema are those of the tenant.
Result WriteUpdateFile(ExportContext& ctx, const FileType& type, const std::string& selection);

// As above, with `handler` as the writer's hooks instead of the file type's.
Result WriteUpdateFile(ExportContext& ctx, const FileType& type, const std::string& selection,
                       RowHandler& handler);

// Writes the full file of `type` to the output path with the records of
// `tenant` alone, as the tenant loop writes that tenant's part (the same
// opening, tenant and final lines): for trying an installation tenant by
// tenant. Results as WriteFile; a schema name that is no plain identifier
// fails as in the tenant loop.
// REQUIRES: type.tenantLoop.
Result WriteTenantFile(ExportContext& ctx, const FileType& type, const TenantRow& tenant);

// The extra connections that run the rows' own lookups ahead while a file
// is written (export/lookup_connections.h), opened at the first call in a
// writer call and closed with its file, or with the KeepLookupConnections
// that is in force; null where the dialect batches lookups,
// ctx.lookupConnections is below 2 or they cannot be opened (the rows' own
// statements then run on the session's connection).
LookupConnections* LookupAheadConnections(ExportContext& ctx);

// While one lives, the lookup connections stay open from one file to the
// next, their statements prepared: for a download job, whose many small
// update files would each connect them again. They close with it.
class KeepLookupConnections {
 public:
  explicit KeepLookupConnections(ExportContext& ctx);
  ~KeepLookupConnections();
  KeepLookupConnections(const KeepLookupConnections&) = delete;
  KeepLookupConnections& operator=(const KeepLookupConnections&) = delete;

 private:
  ExportContext& ctx_;
};

// Path of an update file in the folder named by the output path.
std::string UpdatePath(const ExportContext& ctx, std::string_view fileName);

// Makes `tenant` the current tenant: switches the connection's schema (its
// status is not looked at) and sets ctx.current (licence, number and site
// cut to five characters). False, without switching, when the schema name
// is no plain identifier or longer than the current schema name holds: such
// a name never reaches SQL.
[[nodiscard]] bool SwitchTenant(ExportContext& ctx, const TenantRow& tenant);

// Logs `format` (with "%ld") filled with the status's code and, for engine
// errors, the engine's own text on the next line.
void LogStatus(ExportContext& ctx, const char* format, const db::Status& status);

// How a writer's cursor reads: streamed for the full file; for an update
// file (`selection` set), whose rows are few and whose statement runs once
// per selection value, read whole from a statement the connection may keep
// prepared for the next value.
db::Mode CursorMode(const std::string* selection);

// The tenant cursor: every tenant with MNDKON 0 and a schema name.
std::string TenantCursorSql();

}  // namespace sstkez
