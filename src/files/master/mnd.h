// Tenant master file (MND).
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct MndRow {
  std::string licence;    // 5
  std::string number;     // 5
  std::string name;       // 50
  std::string status;     // 5
  std::string changed;    // 14, yyyymmddhh24miss
  std::string changedBy;  // 50
};

// The tenant master cursor for the connection's dialect.
std::string MndCursorSql(const db::Dialect& dialect);

db::Status SQLOpen112Mnd(ExportContext& ctx, db::Query& cursor);
// 0 a row, 1403 no more rows (also for -1002), else the error status.
db::Status SQLFetch112Mnd(db::Query& cursor, MndRow& row);

// Writes the tenant master file to the output path: 0, 1 or 2.
int Fill_MndStamm(ExportContext& ctx);

}  // namespace sstkez
