#include "files/terminal/mgsst41p.h"

#include <optional>

#include "base/text.h"
#include "files/terminal/terminal_sql.h"

namespace sstkez {

using terminal::Active;
using terminal::IsOracle;
using terminal::Variant;

std::string FormatS41P(const S41PRecord& r) {
  return FormatRecord({{r.Terminalname, 255},
                       {r.Firma, 3},
                       {r.Zeitplan, 3},
                       {r.Wochennummer, 2},
                       {r.Zeitzone, 5},
                       {r.Tagnr, 1},
                       {r.Uhrzeit_Von, 4},
                       {r.Uhrzeit_Bis, 4}});
}

std::string S41PSql(const db::Dialect& dialect, bool oneControlArea) {
  const std::string from = terminal::MinutesAsHhmm(
      dialect, "ZUZVON", "trim(to_char(((TRUNC((ZUZVON/60),0)* 100)+MOD(ZUZVON,60)),'0000'))");
  const std::string to = terminal::MinutesAsHhmm(
      dialect, "ZUZBIS", "trim(to_char(((TRUNC((ZUZBIS/60),0)* 100)+MOD(ZUZBIS,60)),'0000'))");
  return "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Zeitplan ," +
         terminal::ReaderNumber(dialect) + " Wochennummer ,ZBRZZZ Zeitzone ,BAKWTG Tagnr ," + from +
         " Uhrzeit_Von ," + to +
         " Uhrzeit_Bis  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR "
         ",QVSYSTEM.QVS402ZUZ ,QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
         "ZLSZKO=ZBRZKO and ZBRZZZ=ZUZNUM and ZKOKAL=KALNUM and ZBRTTP=KALTTP and " +
         terminal::CalendarWindow(dialect) + " and " + Active("ZLSSTA") + " and " +
         Active("ZKOSTA") + " and " + Active("ZBRSTA") + " and " + Active("ZUZSTA") +
         (oneControlArea ? " and ZKONUM=:b0" : "") +
         "  order by Terminalname ,Firma ,Zeitplan ,Wochennummer ,Tagnr ,Uhrzeit_Von" +
         // Rows equal in the six keys come in the engine's order; fix it so
         // that every engine writes the same bytes.
         (IsOracle(dialect) ? "" : " ,Uhrzeit_Bis ,Zeitzone");
}

namespace {

db::Status Fetch(db::Query& query, S41PRecord& record) {
  db::Row row;
  const db::Status status = query.Fetch(row);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  record.Terminalname = row[0].text;
  record.Firma = row[1].text;
  record.Zeitplan = row[2].text;
  record.Wochennummer = row[3].text;
  record.Zeitzone = row[4].text;
  if (!row[5].null) record.Tagnr = Cut(Format("%lld", row[5].integer), 1);
  record.Uhrzeit_Von = row[6].text;
  record.Uhrzeit_Bis = row[7].text;
  return db::kOk;
}

int Write(ExportContext& ctx, const Variant& v) {
  return terminal::WriteCursorFile(ctx, v, S41PSql(ctx.db().dialect(), v.controlArea.has_value()),
                                   {db::Text(255), db::Text(3), db::Text(3), db::Text(2),
                                    db::Text(5), db::Int(), db::Text(4), db::Text(4)},
                                   [](db::Query& query, std::string& line) {
                                     S41PRecord record;
                                     const db::Status status = Fetch(query, record);
                                     line = FormatS41P(record);
                                     return status;
                                   });
}

}  // namespace

int Fill_MGSST41P(ExportContext& ctx) {
  Variant v;
  v.spec.path = ctx.outputPath;
  v.spec.openingLine = Format("Importdatei : %s fuellen...", v.spec.path.c_str());
  v.openMessage = "Fehler in Fkt. SQLOpenS41P(). RC: %ld";
  v.fetchMessage = "Fehler in Fkt. SQLFetchS41P(). RC: %ld";
  return Write(ctx, v);
}

int Fill_MGSST41P_Upd(ExportContext& ctx, const std::string& controlArea) {
  Variant v;
  v.spec.path = UpdatePath(ctx, "mgsst41p_upd.imp");
  v.spec.firstWrite = &ctx.firstWrite.mgsst41p;
  if (ctx.debug()) {
    v.spec.openingLine = Format("Importdatei: %s fuellen: Kontrollbereich: %s", v.spec.path.c_str(),
                                controlArea.c_str());
  }
  v.controlArea = controlArea;
  v.openMessage = "Fehler in Fkt. SQLOpenS41P_Sel(). RC: %ld";
  v.fetchMessage = "Fehler in Fkt. SQLFetchS41P_Sel(). RC: %ld";
  return Write(ctx, v);
}

}  // namespace sstkez
