#include "files/absence/mdt.h"

#include <cstdlib>

namespace sstkez::mdt {
namespace {

constexpr FieldSpec kLayout[] = {
    {"licence", 5},
    {"tenant number", 5},
    {"badge number", 13},
    {"day", 10, FieldKind::kDottedDate},
    {"function-code text", 33},
    {"constant", 33},
    {"status", 1, FieldKind::kNumber},
    {"short key", 1},
    {"function-code number", 3, FieldKind::kNumber},
};

// In select-list order: day, badge, text, constant, status, short key, number.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kDay),      TextColumn(kAswNum), TextColumn(kFcdTxt), TextColumn(kConstant),
    IntColumn(kStatus, 2), TextColumn(kFcdKrt), IntColumn(kFcdNum),
};

constexpr Bind kBinds[] = {Bind::kTenantNumber};

void Adjust(const db::Row& /*row*/, Record& record) {
  record[kStatus] = MapStatus(record[kStatus]);
}

// The text existing installations run: all four tables in one join, the day
// records checked with exists.
std::string InstalledSql(const db::Dialect& d, const std::string& schema) {
  const std::string today = d.TodayCurrentDate();
  const std::string day = d.Date("BAKDTM");
  const std::string recordDay = d.Date("ZTGVON");
  // Badges are limited to those of the tenant being exported: a person number
  // may also belong to another tenant's badge.
  return "select distinct " + d.DateText("BAKDTM", "dd.mm.yyyy") +
         " Datum ,ASWNUM AswNum ,FCDTXT FcdTxt ,' ' Konstante ,BVFGEN BvfGen ,FCDKRT FcdKrt ,"
         "FCDNUM FcdNum from " +
         schema + ".QVS382BVF ," + schema +
         ".QVS131FCD ,QVSYSTEM.QVS301ASW ,QVSYSTEM.QVS133BAK where " + d.Date("ASWGVO") +
         " <= " + today + " and (ASWGBI is null or " + d.Date("ASWGBI") + " >= " + today +
         ") and ASWPNR = BVFPNR and ASWMND = :b0 and BVFGEN in (2, 3, 5, 7, 9, 10) and " +
         d.Date("BVFBIS") + " >= " + d.MonthStartAtNow(15) + " and BVFFC1 = FCDNUM and " + day +
         " >= " + d.Date("BVFVON") + " and " + day + " <= " + d.Date("BVFBIS") +
         " and FCDKRT is not null and FCDKRT > ' ' and exists (select 1 from " + schema +
         ".QVS329ZTG ," + schema + ".QVS140AZV where ZTGPNR = BVFPNR and " + recordDay + " = " +
         day + " and ZTGAZT = AZVNUM and " + d.Date("AZVGVO") + " <= " + recordDay +
         " and (AZVGBI is null or " + d.Date("AZVGBI") + " >= " + recordDay +
         ") and AZVSOL > 0)"
         // Badge and day text decide; the other columns only fix the order of
         // rows that agree on both (not on Oracle, see Dialect::TieBreak).
         " order by 2, 1" +
         d.TieBreak(", 7, 5, 3, 6");
}

}  // namespace

// The same rows for the planners of SQLite and PostgreSQL: from the tenant's
// valid badges to their absences and the calendar days each covers, every
// day's record looked up on its own through the index on person and day (a
// scalar subquery: as exists, PostgreSQL would join it with all day records).
// The joins keep this order on SQLite too, whose planner, without statistics
// or without an index on the badge's tenant or the absence's end, would
// otherwise drive from the calendar days and meet every badge on each.
// Dates are compared bare where an index serves. Oracle and the reference
// mode run the installed form.
std::string CursorSql(const db::Dialect& d, const std::string& schema, bool /*selective*/) {
  if (!d.RewritesForPlanner()) return InstalledSql(d, schema);
  const std::string today = d.TodayCurrentDate();
  const std::string join = " " + d.JoinInOrder() + " ";
  return "select distinct " + d.DateText("BAKDTM", "dd.mm.yyyy") +
         " Datum ,ASWNUM AswNum ,FCDTXT FcdTxt ,' ' Konstante ,BVFGEN BvfGen ,FCDKRT FcdKrt ,"
         "FCDNUM FcdNum from QVSYSTEM.QVS301ASW" +
         join + schema + ".QVS382BVF on BVFPNR = ASWPNR" + join + schema +
         ".QVS131FCD on FCDNUM = BVFFC1" + join + "QVSYSTEM.QVS133BAK on " +
         d.DateFrom("BAKDTM", "BVFVON") + " and " + d.DateUntil("BAKDTM", "BVFBIS") +
         " where ASWMND = :b0 and " + d.DateUntil("ASWGVO", today) + " and (ASWGBI is null or " +
         d.DateFrom("ASWGBI", today) + ") and BVFGEN in (2, 3, 5, 7, 9, 10) and " +
         d.DateFrom("BVFBIS", d.MonthStartAtNow(15)) +
         " and FCDKRT is not null and FCDKRT > ' ' and (select 1 from " + schema +
         ".QVS329ZTG join " + schema + ".QVS140AZV on AZVNUM = ZTGAZT where ZTGPNR = BVFPNR and " +
         d.DateOn("ZTGVON", "BAKDTM") + " and " + d.Date("AZVGVO") + " <= " + d.Date("ZTGVON") +
         " and (AZVGBI is null or " + d.Date("AZVGBI") + " >= " + d.Date("ZTGVON") +
         ") and AZVSOL > 0 limit 1) is not null order by 2, 1" + d.TieBreak(", 7, 5, 3, 6");
}

std::string MapStatus(std::string_view fetched) {
  switch (std::atoi(std::string(fetched).c_str())) {
    case 2:
    case 3:
      return std::string(fetched);
    case 5:
      return "2";
    case 7:
    case 9:
    case 10:
      return "3";
    default:
      return "0";
  }
}

const FileType kFileType = {
    .code = "MDT",
    .usage = "MDT  f. Mitarbeiterdetail",
    .writer = "Fill_Mdt",
    .tenantLoop = true,
    .tenantLineFormat = "Schema: %s  Lizenz: %s  Mandant: %s",
    .openFailure = "Fehler in Fkt. SQLOpenMdt(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchMdt(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns, .binds = kBinds},
    .licenceField = kLicence,
    .tenantField = kTenant,
    .adjust = Adjust,
};

}  // namespace sstkez::mdt
