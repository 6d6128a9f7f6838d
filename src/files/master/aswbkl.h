// Badge authorisation-class file (BKL) and its update file "aswbkl_upd.imp".
#pragma once

#include <string>
#include <vector>

#include "export/frame.h"

namespace sstkez {

// One authorisation class assigned to a badge. Capacities in characters.
struct AswBklRow {
  std::string badge;     // BKLASW, 50
  std::string bklClass;  // BKLBKL, 5
  std::string licence;   // BKLLIZ, 5
  std::string tenant;    // BKLMND, 5
  std::string stm;       // BKLSTM, 1
};

// The 67-character record of one assignment (66 characters and "x").
std::string AswBklRecord(const AswBklRow& row);

// The assignments valid today, without duplicates, ordered by badge and
// class; with `byBadge` restricted to the badge number bound to :b0.
std::string AswBklSql(const db::Dialect& dialect, bool byBadge);

// Writes every assignment valid today to the output path. 0 complete, 1 file
// cannot be opened or written, 2 database error.
int Fill_AswBkl(ExportContext& ctx);

// Appends the assignments of `badgeNumber` valid today to "aswbkl_upd.imp"
// in the output folder (the first call of the process starts it afresh) and
// appends a copy of every written row to `aswBklUpdList`, in file order.
// Results as Fill_AswBkl, and 3 when the list cannot grow; the list then is
// empty. After 0 or a failed fetch (2) it holds exactly the rows written;
// after 1, or 2 from opening the query, it is untouched.
// REQUIRES: `aswBklUpdList` is empty (the caller releases it between calls).
int Fill_AswBklUpd(ExportContext& ctx, const std::string& badgeNumber,
                   std::vector<AswBklRow>& aswBklUpdList);

}  // namespace sstkez
