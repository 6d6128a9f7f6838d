// Cost-centre file (KST): the cost centres of every tenant not in status 4 or
// 8.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::kst {

enum Field { kNumber, kTenant, kLicence, kApz, kReserved, kText, kChangedBy };

// The cost-centre cursor over `schema` (a plain identifier).
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

extern const FileType kFileType;

}  // namespace sstkez::kst
