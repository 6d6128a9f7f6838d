// Employee detail file (MDT): per badge and day, the function code of the
// absences covering days on which the person has a day record with a target
// time.
#pragma once

#include <string>
#include <string_view>

#include "export/frame.h"

namespace sstkez {

// One line of the file; capacities in characters.
struct MdtRow {
  std::string licence;   // 5, current licence
  std::string tenant;    // 5, current tenant number
  std::string aswNum;    // 13
  std::string day;       // 10, dd.mm.yyyy
  std::string fcdTxt;    // 33
  std::string constant;  // 33, the query's blank
  std::string status;    // 2, BvfGen, mapped before writing
  std::string fcdKrt;    // 1
  std::string fcdNum;    // 3
};

// The coded-days query of one tenant: `schema` names the tenant tables; bind
// :b0 is the tenant number the badges must belong to.
// REQUIRES: db::IsPlainIdentifier(schema).
std::string MdtQuerySql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the query for the current tenant and schema.
db::Status SQLOpenMdt(ExportContext& ctx, db::Query& cursor);
// Clears `row` and fills it from the badge number on: 0 a row (also for
// -1405), 1403 at the end (also for -1002), else the error status.
db::Status SQLFetchMdt(db::Query& cursor, MdtRow& row);

// The status as written: the fetched value read as a number (atoi rules); 2
// and 3 keep the fetched text, 5 gives "2", 7, 9 and 10 give "3", everything
// else "0".
std::string MapMdtStatus(std::string_view fetched);

// The record line, 104 characters and the "x" when no value exceeds its
// width.
std::string FormatMdtRecord(const MdtRow& row);

// Writes the employee detail file to the output path: 0 complete, 1 the file
// cannot be opened or written, 2 database error.
int Fill_Mdt(ExportContext& ctx);

}  // namespace sstkez
