// Holiday file per terminal (FTG).
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct HolidayRow {
  std::string terminal;  // 255
  std::string licence;   // 5
  std::string tenant;    // 5
  std::string year;      // 4, yyyy
  std::string date;      // 8, yyyymmdd
  std::string text;      // 20, day-type text or its translation
  std::string krt;       // 1
  std::string calendar;  // 3
  std::string dayType;   // 3, lookup key only
  long long language = 0;
};

// The holiday cursor over the tenant schema `schema`.
// REQUIRES: db::IsPlainIdentifier(schema).
std::string FtgCursorSql(const db::Dialect& dialect, const std::string& schema);

// Prepares and opens the holiday cursor of the current tenant's schema.
db::Status SQLOpenFtg(ExportContext& ctx, db::Query& cursor);

// Fills every field but licence and tenant: 0 a row (also for -1405), 1403 no
// more rows (also for -1002), else the error status.
db::Status SQLFetchFtg(db::Query& cursor, HolidayRow& row);

// Prepares the translation lookup of the current tenant's schema once; its
// status is the lookup's business only.
db::Status SQLPrepareTranslation(ExportContext& ctx, db::Query& lookup);

// Reads the first translation of `key` for `fieldName` in `language` into
// `result` (cleared first, at most 120 characters; empty when NULL). Returns
// the status of the fetch; a lookup that could not be prepared or opened
// returns that error and no text.
db::Status SQLReadTranslation(db::Query& lookup, const std::string& key,
                              const std::string& fieldName, long long language,
                              std::string& result);

// Writes the holiday file of every tenant to the output path: 0, 1 or 2.
int Fill_Ftg(ExportContext& ctx);

}  // namespace sstkez
