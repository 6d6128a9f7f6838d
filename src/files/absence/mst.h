// Employee status file (MST): the absences of every tenant's persons whose
// function code is marked for export, one line per absence and badge.
#pragma once

#include <string>
#include <string_view>

#include "export/file_type.h"

namespace sstkez::mst {

enum Field {
  kLicence,
  kTenant,
  kAswNum,
  kStatus,
  kVonBis,
  kFcdTxt,
  kStatusbesch,
  kFcdKrt,
  kBvfKst,
  kVon,
  kZuoAbt,
  kBvfUh1,
  kFcdNum,
};

// The absence query of one tenant: `schema` (a plain identifier) names the
// tenant tables; :b0 is the tenant number of the fallback badge text, :b1 the
// tenant number the badges must belong to.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

// The status as written: the fetched value read as a number (atoi rules);
// 8, 11, 12 give "4", 9, 14, 15 give "7", 10 gives "3", 13 gives "6", every
// other value stays as fetched.
std::string MapStatus(std::string_view fetched);

extern const FileType kFileType;

}  // namespace sstkez::mst
