// Badge authorisation-class file (BKL) and its update file "aswbkl_upd.imp".
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::aswbkl {

enum Field { kBadge, kClass, kLicence, kTenant, kStm };

// The assignments valid today, without duplicates, ordered by badge and
// class; with `selective` restricted to the badge number bound to :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

// The update writer appends a copy of every record it writes to
// ctx.aswBklUpdList, in file order (result 3, with the list emptied, when it
// cannot grow).
extern const FileType kFileType;

}  // namespace sstkez::aswbkl
