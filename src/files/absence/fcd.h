// Function-code file (FCD): the function codes of every tenant marked for
// export.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::fcd {

enum Field { kLicence, kTenant, kNumber, kKrt, kText, kType, kCode };

// The function-code cursor over `schema` (a plain identifier): codes marked
// for export, by number.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

extern const FileType kFileType;

}  // namespace sstkez::fcd
