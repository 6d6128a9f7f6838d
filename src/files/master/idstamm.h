// Badge master file (IDN) and its update file "idstamm_upd.imp": every badge
// valid today with its badge-management entry, its person and the per-person
// values of the tenant's own tables.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::idstamm {

enum Field {
  kBadge,
  kSite,
  kValidFrom,
  kValidTo,
  kPersonnel,
  kName,
  kLanguage,
  kClass,
  kPin,
  kAwvCode,
  kGroup,
  kLicence,
  kTenant,
  kAswAtp,
  kAswAan,
  kPnrMta,
  kPnrSal,
  kReserved,
  kStatus,
  kChanged,
  kChangedBy,
  kMapFlag,
  kCostCentre,
  kCalendar,
};

// The badge query of the tenant schema `schema` (a plain identifier): the
// tenant number as :b0 and, when `selective`, the badge number as :b1.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);
// The full file's badge query with the per-person lookups joined, for
// dialects that join lookups: after the badge query's columns the personnel
// number uncut, the person's number of map-flag rows and their value (as
// text), and with `costCentre` the number of person rows and the cost centre,
// with `calendar` the calendar.
std::string JoinedCursorSql(const db::Dialect& dialect, const std::string& schema, bool costCentre,
                            bool calendar);
// The per-person lookups (tables of the connection's current schema).
std::string BsvMapSql(const db::Dialect& dialect);
std::string KstSql();
// The same lookups for a batch of persons (see export/batch_lookup.h): the
// personnel number first; `calendar` adds the calendar.
std::string BsvMapBatchSql(const db::Dialect& dialect);
std::string KstBatchSql(const db::Dialect& dialect, bool calendar);
std::string KstKalSql();

// The full file runs the cost-centre lookup by product version (5.9: cost
// centre and calendar, 5.4: cost centre, below: none); the update file runs
// it below 5.4 too. The update writer's caller has switched to the tenant.
extern const FileType kFileType;

}  // namespace sstkez::idstamm
