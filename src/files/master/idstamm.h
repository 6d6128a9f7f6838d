// Badge master file (IDN) and its update file "idstamm_upd.imp".
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

// One badge valid today with its badge-management entry, its person and the
// per-person values of the tenant's own tables. Capacities in characters.
struct BadgeRow {
  std::string badge;       // 50
  std::string site;        // 8
  std::string validFrom;   // 8, yyyymmdd
  std::string validTo;     // 8, yyyymmdd or empty
  std::string personnel;   // 8
  std::string name;        // 50
  std::string language;    // 5
  std::string bklClass;    // 5
  std::string pin;         // 32
  std::string awvCode;     // 5
  std::string group;       // 5
  std::string licence;     // 5
  std::string tenant;      // 5
  std::string aswAtp;      // 2
  std::string aswAan;      // 50
  std::string pnrMta;      // 2
  std::string pnrSal;      // 10
  std::string reserved;    // 5, never filled
  std::string status;      // 5
  std::string changed;     // 14, yyyymmddhh24miss
  std::string changedBy;   // 50
  std::string mapFlag;     // 1
  std::string costCentre;  // 30
  std::string calendar;    // 3
};

// The 367-character record of one badge (366 characters and "x").
std::string BadgeRecord(const BadgeRow& row);

// Statement texts for the connection's dialect. The badge query takes the
// tenant number as :b0 and, when `byBadge` is set, the badge number as :b1;
// `schema` REQUIRES a plain identifier.
std::string BadgeQuerySql(const db::Dialect& dialect, const std::string& schema, bool byBadge);
std::string BsvMapSql(const db::Dialect& dialect);
std::string KstSql();
std::string KstKalSql();

// Writes the badge master file to the output path: every badge valid today of
// every tenant. 0 complete, 1 file cannot be opened or written, 2 database
// error (records written before it stay).
int Fill_IDStamm(ExportContext& ctx);

// Appends the records of `badgeNumber` (valid today, current tenant) to
// "idstamm_upd.imp" in the output folder; the first call of the process
// starts the file afresh. Results as Fill_IDStamm.
// REQUIRES: ctx.current.number and ctx.current.schema set and the
// connection's current schema switched to that schema.
int Fill_IDSTAMM_Upd(ExportContext& ctx, const std::string& badgeNumber);

}  // namespace sstkez
