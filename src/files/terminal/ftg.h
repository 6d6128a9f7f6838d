// Holiday file per terminal (FTG): the holidays of every tenant's calendars
// for every terminal, the day-type text in the terminal's language.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::ftg {

enum Field { kTerminal, kLicence, kTenant, kYear, kDate, kText, kKrt, kCalendar };

// The holiday cursor over the tenant schema `schema` (a plain identifier).
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);
// The translation lookup of `schema`: key :b0, field name :b1, language :b2.
std::string TranslationSql(const std::string& schema);

extern const FileType kFileType;

}  // namespace sstkez::ftg
