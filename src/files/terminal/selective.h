// Selective creation from download jobs: the update files of the badges of
// one job ("idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
// "mgsst35p_upd.imp", "mgsst41p_upd.imp" in the output folder).
#pragma once

#include <string>

#include "export/context.h"
#include "export/result.h"

namespace sstkez {

// The job query (job key as :b0, rows in DnlLfd order), the schema lookup of
// a tenant (tenant number, licence) and the control areas of an
// authorisation class (:b0).
std::string QvsAswDnlSql();
std::string GetSchemaSql();
std::string ZKOzurBKLSql();

// Brings the update files up to date for the badges of the job `jobKey`:
// reads all rows of the job first, then per row switches to the tenant's
// schema and calls the badge master and authorisation-class update writers
// for its badge, and the 20P, 35P and 41P update writers for every control
// area of each of the badge's classes (no de-duplication).
// Returns kDone when the job is done (also when it has no rows; a row whose
// tenant is unknown is logged and skipped), kDbFailed on a database error of
// its own steps (also when the job's rows cannot all be read: then no row is
// processed), kNoMemory when the rows do not fit in memory, else the result
// of the update writer that failed. Records written before a failure stay.
Result Fill_SelAswDnl(ExportContext& ctx, const std::string& jobKey);

}  // namespace sstkez
