// Badge authorisation-class file (BKL) and its update file "aswbkl_upd.imp".
#pragma once

#include <string>
#include <vector>

#include "export/file_type.h"

namespace sstkez::aswbkl {

enum Field { kBadge, kClass, kLicence, kTenant, kStm };

// The assignments valid today, without duplicates, ordered by badge and
// class; with `selective` restricted to the badge number bound to :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

extern const FileType kFileType;

// What Fill_AswBklUpd wrote for one badge number: its result and a copy of
// every record it wrote, in file order (none with kNoMemory, when the copies
// cannot grow).
struct UpdateRecords {
  Result result = Result::kDone;
  std::vector<Record> records;
};

// Appends the badge's records to the update file "aswbkl_upd.imp" and
// returns them, for the selective job to find the badge's classes.
UpdateRecords Fill_AswBklUpd(ExportContext& ctx, const std::string& badge);

}  // namespace sstkez::aswbkl
