// Selective creation from download jobs: the update files of the badges of
// one job ("idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
// "mgsst35p_upd.imp", "mgsst41p_upd.imp" in the output folder).
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

// One row of a download job. Capacities in characters; a NULL leaves a text
// empty and a number 0.
struct AswDnlRow {
  std::string key;      // DnlKey, 14
  long long lfd = 0;    // DnlLfd, the processing order
  std::string tenant;   // DnlMnd, 5
  std::string licence;  // DnlLiz, 5
  std::string badge;    // DnlAsw, 49; empty when the row names no badge
  long long kze = 0;    // DnlKze
  std::string kzu;      // DnlKzu, 1
  std::string kmp;      // DnlKmp, 1
  std::string bkl;      // DnlBkl, 5
  long long sta = 0;    // DnlSta
  std::string erf;      // DnlErf, 49
};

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
// Returns 0 when the job is done (also when it has no rows; a row whose
// tenant is unknown is logged and skipped), 2 on a database error of its own
// steps (also when the job's rows cannot all be read: then no row is
// processed), 3 when the rows do not fit in memory, else the non-zero result
// of the update writer that failed. Records written before a failure stay.
int Fill_SelAswDnl(ExportContext& ctx, const std::string& jobKey);

}  // namespace sstkez
