#include "files/absence/mst.h"

#include <cstdlib>

namespace sstkez::mst {
namespace {

constexpr FieldSpec kLayout[] = {
    {"Licence", 5},
    {"Tenant", 5},
    {"AswNum", 13},
    {"Status", 1, FieldKind::kNumber},
    {"VonBis", 23, FieldKind::kDottedRange},
    {"FcdTxt", 33},
    {"Statusbesch", 33},
    {"FcdKrt", 1},
    {"BvfKst", 50},
    {"Von", 8, FieldKind::kDate},
    {"ZuoAbt", 30},
    {"BvfUh1", 4, FieldKind::kTime},
    {"FcdNum", 3, FieldKind::kNumber},
};

// The status is read with room for two characters and mapped to one.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kAswNum),      IntColumn(kStatus, 2), TextColumn(kVonBis), TextColumn(kFcdTxt),
    TextColumn(kStatusbesch), TextColumn(kFcdKrt),   TextColumn(kBvfKst), TextColumn(kVon),
    TextColumn(kZuoAbt),      TextColumn(kBvfUh1),   IntColumn(kFcdNum),
};

constexpr Bind kBinds[] = {Bind::kTenantNumber, Bind::kTenantNumber};

void Adjust(const db::Row& /*row*/, Record& record) {
  record[kStatus] = MapStatus(record[kStatus]);
}

}  // namespace

std::string CursorSql(const db::Dialect& d, const std::string& schema, bool /*selective*/) {
  const std::string today = d.Today();
  // The badge join is limited to the badges of the tenant being exported: a
  // person number may also belong to another tenant's badge. The badges are
  // found by the person's index: without statistics SQLite may take the
  // index on the tenant instead and read all its badges for every absence.
  // The window is kept off the index on the absence's end: it holds most
  // absences, and SQLite would read them in that index's order instead of
  // person by person.
  return "select distinct COALESCE(ASWNUM, :b0 || '_' || PNRNUM) AswNum ,BVFGEN Status ," +
         d.DateText("BVFVON", "DD.MM.YYYY") + " || ' - ' || " + d.DateText("BVFBIS", "DD.MM.YYYY") +
         " VonBis ,FCDTXT FcdTxt ,' ' Statusbesch ,FCDKRT FcdKrt ,BVFKST BvfKst ," +
         d.DateText("BVFVON", "yyyymmdd") + " Von ,ZUOABT ZuoAbt ," +
         d.DateText("BVFUH1", "HH24MI") + " BvfUh1 ,FCDNUM FcdNum from " + schema +
         ".QVS382BVF inner join " + schema + ".QVS131FCD on BVFFC1 = FCDNUM inner join " + schema +
         ".QVS300PNR on BVFPNR = PNRNUM inner join " + schema +
         ".QVS311ZUO on ZUOPNR = PNRNUM left join QVSYSTEM.QVS301ASW on ASWPNR = PNRNUM and " +
         d.Unindexed("ASWMND") + " = :b1 and " + d.DateUntil("ASWGVO", today) +
         " and (ASWGBI is null or " + d.DateFrom("ASWGBI", today) + ") where " + d.Date("BVFBIS") +
         " >= " + d.MonthStartAtNow(15) + " and BVFGEN < 16 and FCDMAP = 1 and " +
         d.DateUntil("ZUOGVO", "BVFVON") + " and (ZUOGBI is null or " +
         d.DateFrom("ZUOGBI", "BVFVON") +
         ")"
         // Badge and first day decide; the other columns only fix the order of
         // rows that agree on both (not on Oracle, see Dialect::TieBreak).
         " order by 1, 8" +
         d.TieBreak(", 2, 11, 3, 10, 7, 9, 4, 6");
}

std::string MapStatus(std::string_view fetched) {
  switch (std::atoi(std::string(fetched).c_str())) {
    case 8:
    case 11:
    case 12:
      return "4";
    case 9:
    case 14:
    case 15:
      return "7";
    case 10:
      return "3";
    case 13:
      return "6";
    default:
      return std::string(fetched);
  }
}

const FileType kFileType = {
    .code = "MST",
    .usage = "MST  f. Mitarbeiterstatus",
    .writer = "Fill_Mst",
    .tenantLoop = true,
    .openFailFormat = "Oeffnen der Datei %s fehlgeschlagen.",
    .openFailure = "Fehler in Fkt. SQLOpenMst(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchMst(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns, .binds = kBinds},
    .licenceField = kLicence,
    .tenantField = kTenant,
    .adjust = Adjust,
};

}  // namespace sstkez::mst
