#include "files/absence/mst.h"

#include <cstdlib>

#include "base/text.h"

namespace sstkez {

std::string MstQuerySql(const db::Dialect& d, const std::string& schema) {
  const std::string today = d.Today();
  // The badge join is limited to the badges of the tenant being exported: a
  // person number may also belong to another tenant's badge.
  return "select distinct COALESCE(ASWNUM, :b0 || '_' || PNRNUM) AswNum ,BVFGEN Status ," +
         d.DateText("BVFVON", "DD.MM.YYYY") + " || ' - ' || " + d.DateText("BVFBIS", "DD.MM.YYYY") +
         " VonBis ,FCDTXT FcdTxt ,' ' Statusbesch ,FCDKRT FcdKrt ,BVFKST BvfKst ," +
         d.DateText("BVFVON", "yyyymmdd") + " Von ,ZUOABT ZuoAbt ," +
         d.DateText("BVFUH1", "HH24MI") + " BvfUh1 ,FCDNUM FcdNum from " + schema +
         ".QVS382BVF inner join " + schema + ".QVS131FCD on BVFFC1 = FCDNUM inner join " + schema +
         ".QVS300PNR on BVFPNR = PNRNUM inner join " + schema +
         ".QVS311ZUO on ZUOPNR = PNRNUM left join QVSYSTEM.QVS301ASW on ASWPNR = PNRNUM and "
         "ASWMND = :b1 and " +
         d.Date("ASWGVO") + " <= " + today + " and (ASWGBI is null or " + d.Date("ASWGBI") +
         " >= " + today + ") where " + d.Date("BVFBIS") + " >= " + d.MonthStartAtNow(15) +
         " and BVFGEN < 16 and FCDMAP = 1 and " + d.Date("ZUOGVO") + " <= " + d.Date("BVFVON") +
         " and (ZUOGBI is null or " + d.Date("ZUOGBI") + " >= " + d.Date("BVFVON") +
         ")"
         // Badge and first day decide; the other columns only fix the order of
         // rows that agree on both.
         " order by 1, 8, 2, 11, 3, 10, 7, 9, 4, 6";
}

db::Status SQLOpenMst(ExportContext& ctx, db::Query& cursor) {
  const db::Status status = ctx.db().Prepare(
      MstQuerySql(ctx.db().dialect(), ctx.current.schema),
      {db::Text(13), db::Int(), db::Text(23), db::Text(33), db::Text(33), db::Text(1), db::Text(50),
       db::Text(8), db::Text(30), db::Text(4), db::Int()},
      {std::string(), std::string()}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open({ctx.current.number, ctx.current.number});
}

namespace {

// A number column as the text a character buffer of `capacity` receives.
std::string NumberText(const db::Field& field, std::size_t capacity) {
  return field.null ? std::string() : Cut(std::to_string(field.integer), capacity);
}

}  // namespace

db::Status SQLFetchMst(db::Query& cursor, MstRecord& record) {
  record = MstRecord{};
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  record.aswNum = fields[0].text;
  record.status = NumberText(fields[1], 2);
  record.vonBis = fields[2].text;
  record.fcdTxt = fields[3].text;
  record.statusbesch = fields[4].text;
  record.fcdKrt = fields[5].text;
  record.bvfKst = fields[6].text;
  record.von = fields[7].text;
  record.zuoAbt = fields[8].text;
  record.bvfUh1 = fields[9].text;
  record.fcdNum = NumberText(fields[10], 3);
  return db::kOk;
}

std::string MapMstStatus(std::string_view fetched) {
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

std::string FormatMstRecord(const MstRecord& r) {
  return FormatRecord({{r.licence, 5},
                       {r.tenant, 5},
                       {r.aswNum, 13},
                       {r.status, 1},
                       {r.vonBis, 23},
                       {r.fcdTxt, 33},
                       {r.statusbesch, 33},
                       {r.fcdKrt, 1},
                       {r.bvfKst, 50},
                       {r.von, 8},
                       {r.zuoAbt, 30},
                       {r.bvfUh1, 4},
                       {r.fcdNum, 3}});
}

int Fill_Mst(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openFailFormat = "Oeffnen der Datei %s fehlgeschlagen.";
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    db::Query cursor;
    MstRecord record;
    return WriteCursor(
        ctx, out, SQLOpenMst(ctx, cursor), "Fehler in Fkt. SQLOpenMst(). RC: %ld",
        [&](std::string& line) {
          const db::Status status = SQLFetchMst(cursor, record);
          record.licence = ctx.current.licence;
          record.tenant = ctx.current.number;
          record.status = MapMstStatus(record.status);
          line = FormatMstRecord(record);
          return status;
        },
        "Fehler in Fkt. SQLFetchMst(). RC: %ld");
  });
}

}  // namespace sstkez
