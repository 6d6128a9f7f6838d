#include "files/terminal/mgsst35p.h"

#include <optional>

#include "base/text.h"
#include "files/terminal/terminal_sql.h"

namespace sstkez {

using terminal::Active;
using terminal::IsOracle;
using terminal::Variant;

std::string FormatS35P(const S35PRecord& r) {
  return FormatRecord({{r.Terminalname, 255},
                       {r.Firma, 3},
                       {r.Berechtigungsklasse, 5},
                       {r.Leser, 2},
                       {r.WocheLeser, 2},
                       {r.Wochenplan, 3},
                       {r.Kontrollbereich, 5},
                       {r.Zeitzone, 5},
                       {r.Zeitbuchung_erlaubt, 1}});
}

std::string S35PSql(const db::Dialect& dialect, bool oneControlArea) {
  const std::string reader = terminal::ReaderNumber(dialect);
  return "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Berechtigungsklasse ," + reader +
         " Leser ," + reader +
         " WocheLeser ,ZBRZBK Wochenplan ,ZLSZKO Kontrollbereich ,ZBRZZZ Zeitzone ,coalesce "
         "(ZBRZTB,0) Zeitbuchung_erlaubt  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO "
         ",QVSYSTEM.QVS404ZBR  where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and " +
         Active("ZLSSTA") + " and " + Active("ZKOSTA") + " and " + Active("ZBRSTA") +
         (oneControlArea ? " and ZKONUM=:b0" : "") +
         "  order by Terminalname ,Firma ,Berechtigungsklasse ,Leser" +
         // Rows equal in the four keys come in the engine's order; fix it so
         // that every engine writes the same bytes.
         (IsOracle(dialect) ? "" : " ,Kontrollbereich ,Zeitzone ,Zeitbuchung_erlaubt");
}

std::string TimeBookingFlag(long long value) {
  const long long digit = value < 0 || value > 9 ? 0 : value;
  return digit == 1 ? "1" : "0";
}

namespace {

db::Status Fetch(db::Query& query, S35PRecord& record) {
  db::Row row;
  const db::Status status = query.Fetch(row);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  record.Terminalname = row[0].text;
  record.Firma = row[1].text;
  record.Berechtigungsklasse = row[2].text;
  record.Leser = row[3].text;
  record.WocheLeser = row[4].text;
  record.Wochenplan = row[5].text;
  record.Kontrollbereich = row[6].text;
  record.Zeitzone = row[7].text;
  record.Zeitbuchung_erlaubt = TimeBookingFlag(row[8].null ? 0 : row[8].integer);
  return db::kOk;
}

int Write(ExportContext& ctx, const Variant& v) {
  return terminal::WriteCursorFile(ctx, v, S35PSql(ctx.db().dialect(), v.controlArea.has_value()),
                                   {db::Text(255), db::Text(3), db::Text(5), db::Text(2),
                                    db::Text(2), db::Text(3), db::Text(5), db::Text(5), db::Int()},
                                   [](db::Query& query, std::string& line) {
                                     S35PRecord record;
                                     const db::Status status = Fetch(query, record);
                                     line = FormatS35P(record);
                                     return status;
                                   });
}

}  // namespace

int Fill_MGSST35P(ExportContext& ctx) {
  Variant v;
  v.spec.path = ctx.outputPath;
  v.spec.openingLine = Format("Importdatei : %s fuellen...", v.spec.path.c_str());
  v.openMessage = "Fehler in Fkt. SQLOpenS35P(). RC: %ld";
  v.fetchMessage = "Fehler in Fkt. SQLFetchS35P(). RC: %ld";
  return Write(ctx, v);
}

int Fill_MGSST35P_Upd(ExportContext& ctx, const std::string& controlArea) {
  Variant v;
  v.spec.path = UpdatePath(ctx, "mgsst35p_upd.imp");
  v.spec.firstWrite = &ctx.firstWrite.mgsst35p;
  // Logged in every run, debug or not.
  v.spec.openingLine = Format("Importdatei: %s fuellen: Kontrollbereich: %s", v.spec.path.c_str(),
                              controlArea.c_str());
  v.controlArea = controlArea;
  v.openMessage = "Fehler in Fkt. SQLOpenS35P_Sel(). RC: %ld";
  v.fetchMessage = "Fehler in Fkt. SQLFetchS35P_Sel(). RC: %ld";
  return Write(ctx, v);
}

}  // namespace sstkez
