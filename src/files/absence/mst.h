// Employee status file (MST): the absences of every tenant's persons whose
// function code is marked for export, one line per absence and badge.
#pragma once

#include <string>
#include <string_view>

#include "export/frame.h"

namespace sstkez {

// One line of the file; capacities in characters.
struct MstRecord {
  std::string licence;      // 5, current licence
  std::string tenant;       // 5, current tenant number
  std::string aswNum;       // 13, badge number or "<tenant>_<person>"
  std::string status;       // 2 (written in a field of 1), mapped BvfGen
  std::string vonBis;       // 23, "DD.MM.YYYY - DD.MM.YYYY"
  std::string fcdTxt;       // 33
  std::string statusbesch;  // 33, always a blank
  std::string fcdKrt;       // 1
  std::string bvfKst;       // 50
  std::string von;          // 8, yyyymmdd
  std::string zuoAbt;       // 30
  std::string bvfUh1;       // 4, HH24MI
  std::string fcdNum;       // 3
};

// The absence query of one tenant: `schema` names the tenant tables; binds
// :b0 (tenant number of the fallback badge text) and :b1 (tenant number the
// badges must belong to).
// REQUIRES: db::IsPlainIdentifier(schema).
std::string MstQuerySql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the query for the current tenant and schema.
db::Status SQLOpenMst(ExportContext& ctx, db::Query& cursor);
// Clears `record` and fills it from the badge number on: 0 a row (also for
// -1405), 1403 at the end (also for -1002), else the error status.
db::Status SQLFetchMst(db::Query& cursor, MstRecord& record);

// The status as written: the fetched value read as a number (atoi rules);
// 8, 11, 12 give "4", 9, 14, 15 give "7", 10 gives "3", 13 gives "6", every
// other value stays as fetched.
std::string MapMstStatus(std::string_view fetched);

// The record line, 210 characters before the line end when no value exceeds
// its width.
std::string FormatMstRecord(const MstRecord& record);

// Writes the employee status file to the output path: 0 complete, 1 the file
// cannot be opened or written, 2 database error.
int Fill_Mst(ExportContext& ctx);

}  // namespace sstkez
