// Function-code file (FCD).
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct FcdRow {
  std::string licence;  // 5
  std::string tenant;   // 5
  std::string number;   // 3
  std::string krt;      // 2
  std::string text;     // 50
  std::string type;     // 5
  std::string code;     // 5
};

// The function-code cursor over `schema`: codes marked for export, by number.
// REQUIRES: db::IsPlainIdentifier(schema).
std::string FcdCursorSql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the function-code cursor of the current tenant's schema.
db::Status SQLOpenFcd(ExportContext& ctx, db::Query& cursor);

// Clears `row` and fills number, krt, text, type and code: 0 a row (also for
// -1405), 1403 no more rows (also for -1002), else the error status.
db::Status SQLFetchFcd(db::Query& cursor, FcdRow& row);

// Writes the function-code file of every tenant to the output path: 0, 1 or 2.
int Fill_Fcd(ExportContext& ctx);

}  // namespace sstkez
