// Balance file (SLD): one line per badge currently assigned to a person.
#pragma once

#include <filesystem>
#include <string>

#include "db/client.h"
#include "export/frame.h"
#include "files/balance/saldo_record.h"

namespace sstkez {

// The badge cursor of one tenant for the connection's dialect: badge, badge
// site, licence, tenant number and personnel number of every badge assigned
// today to a person of `schema` (a plain identifier); the tenant number is
// bound as :b0.
std::string SaldCursorSql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the badge cursor of the current tenant schema for the
// tenant `number`; `licence` takes no part in the selection. Returns the
// status of the opening (of the preparation when that failed).
db::Status SQLOpenSald(ExportContext& ctx, const std::string& licence, const std::string& number,
                       db::Query& cursor);

// Fetches the next badge into record.Idn, Sto, Liz, Mnd and its personnel
// number (at most 8 characters) into `pnr`; a NULL column gives an empty
// text. Returns 0 for a badge, 1403 when none is left (also for -1002), or
// the error status with the outputs unchanged.
db::Status SQLFetchSald(db::Query& cursor, SaldoRecord& record, std::string& pnr);

// Writes the balance file to the output path: 0 complete, 1 the file cannot
// be created or written, 2 database error (the lines written before stay).
// "SaldoKEZ.ini" is read from `workDir` and the bonus file relative to it;
// an empty `workDir` is the working directory.
int FillSaldoFrom(ExportContext& ctx, const std::filesystem::path& workDir);

// FillSaldoFrom the working directory.
int Fill_Saldo(ExportContext& ctx);

}  // namespace sstkez
