// Cost-centre file (KST).
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct KstRow {
  std::string number;     // 30
  std::string tenant;     // 5
  std::string licence;    // 5
  std::string apz;        // 7, decimal; empty when NULL
  std::string text;       // 30
  std::string changedBy;  // 50
};

// The cost-centre cursor over `schema`.
// REQUIRES: db::IsPlainIdentifier(schema).
std::string KstCursorSql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the cost-centre cursor of the current tenant's schema.
db::Status SQL_Open_Kst(ExportContext& ctx, db::Query& cursor);

// Fills number, apz, text and changedBy (trailing blanks and tabs removed)
// and returns the fetch status unchanged: 0 a row, 1403 no more rows, else an
// error; a NULL cost-centre number is -1405 and -1002 is not mapped.
db::Status SQL_Fetch_Kst(db::Query& cursor, KstRow& row);

// Writes the cost-centre file of every tenant to the output path: 0, 1 or 2.
int Fill_Kst(ExportContext& ctx);

}  // namespace sstkez
