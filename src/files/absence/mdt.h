// Employee detail file (MDT): per badge and day, the function code of the
// absences covering days on which the person has a day record with a target
// time.
#pragma once

#include <string>
#include <string_view>

#include "export/file_type.h"

namespace sstkez::mdt {

enum Field { kLicence, kTenant, kAswNum, kDay, kFcdTxt, kConstant, kStatus, kFcdKrt, kFcdNum };

// The coded-days query of one tenant: `schema` (a plain identifier) names the
// tenant tables; :b0 is the tenant number the badges must belong to.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

// The status as written: the fetched value read as a number (atoi rules); 2
// and 3 keep the fetched text, 5 gives "2", 7, 9 and 10 give "3", everything
// else "0".
std::string MapStatus(std::string_view fetched);

extern const FileType kFileType;

}  // namespace sstkez::mdt
