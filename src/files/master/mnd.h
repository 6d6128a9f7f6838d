// Tenant master file (MND): every tenant of the installation.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::mnd {

enum Field { kLicence, kNumber, kName, kStatus, kChanged, kChangedBy };

// The tenant master cursor (no schema, no selection).
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

extern const FileType kFileType;

}  // namespace sstkez::mnd
