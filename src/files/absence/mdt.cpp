#include "files/absence/mdt.h"

#include <cstdlib>

#include "base/text.h"

namespace sstkez {

std::string MdtQuerySql(const db::Dialect& d, const std::string& schema) {
  const std::string today = d.Today();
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
         // rows that agree on both.
         " order by 2, 1, 7, 5, 3, 6";
}

db::Status SQLOpenMdt(ExportContext& ctx, db::Query& cursor) {
  const db::Status status = ctx.db().Prepare(
      MdtQuerySql(ctx.db().dialect(), ctx.current.schema),
      {db::Text(10), db::Text(13), db::Text(33), db::Text(33), db::Int(), db::Text(1), db::Int()},
      {std::string()}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open({ctx.current.number});
}

namespace {

// A number column as the text a character buffer of `capacity` receives.
std::string NumberText(const db::Field& field, std::size_t capacity) {
  return field.null ? std::string() : Cut(std::to_string(field.integer), capacity);
}

}  // namespace

db::Status SQLFetchMdt(db::Query& cursor, MdtRow& row) {
  row = MdtRow{};
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.day = fields[0].text;
  row.aswNum = fields[1].text;
  row.fcdTxt = fields[2].text;
  row.constant = fields[3].text;
  row.status = NumberText(fields[4], 2);
  row.fcdKrt = fields[5].text;
  row.fcdNum = NumberText(fields[6], 3);
  return db::kOk;
}

std::string MapMdtStatus(std::string_view fetched) {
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

std::string FormatMdtRecord(const MdtRow& r) {
  return FormatRecord({{r.licence, 5},
                       {r.tenant, 5},
                       {r.aswNum, 13},
                       {r.day, 10},
                       {r.fcdTxt, 33},
                       {r.constant, 33},
                       {r.status, 1},
                       {r.fcdKrt, 1},
                       {r.fcdNum, 3}});
}

int Fill_Mdt(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  spec.tenantLineFormat = "Schema: %s  Lizenz: %s  Mandant: %s";
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    db::Query cursor;
    MdtRow row;
    return WriteCursor(
        ctx, out, SQLOpenMdt(ctx, cursor), "Fehler in Fkt. SQLOpenMdt(). RC: %ld",
        [&](std::string& line) {
          const db::Status status = SQLFetchMdt(cursor, row);
          row.licence = ctx.current.licence;
          row.tenant = ctx.current.number;
          row.status = MapMdtStatus(row.status);
          line = FormatMdtRecord(row);
          return status;
        },
        "Fehler in Fkt. SQLFetchMdt(). RC: %ld");
  });
}

}  // namespace sstkez
