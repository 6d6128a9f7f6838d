/*
 * Describes the 41P export as data, with kFileType joining layout, query, column mapping and
 * messages. One query serves both the full file and the update file, which adds a filter on one
 * control area. Its columns map straight to fields, so no adjust step is set.
 */
#include "files/terminal/mgsst41p.h"

#include "files/terminal/terminal_sql.h"

namespace sstkez::mgsst41p {
namespace {

using terminal::Active;

constexpr FieldSpec kLayout[] = {
    {"Terminalname", 255},
    {"Firma", 3, FieldKind::kNumber},
    {"Zeitplan", 3},
    {"Wochennummer", 2, FieldKind::kNumber},
    {"Zeitzone", 5},
    {"Tagnr", 1, FieldKind::kNumber},
    {"Uhrzeit_Von", 4, FieldKind::kTime},
    {"Uhrzeit_Bis", 4, FieldKind::kTime},
};

// The time plan is the class read with room for three characters.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kTerminalname), TextColumn(kFirma),      TextColumn(kZeitplan),
    TextColumn(kWochennummer), TextColumn(kZeitzone),   IntColumn(kTagnr),
    TextColumn(kUhrzeitVon),   TextColumn(kUhrzeitBis),
};

// Supplies the single :b0 that CursorSql adds when selective; the full query has no placeholder.
constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

constexpr UpdateFile kUpdate = {
    .fileName = "mgsst41p_upd.imp",
    .writer = "Fill_MGSST41P_Upd",
    .openingFormat = "Importdatei: %s fuellen: Kontrollbereich: %s",
    .openingOnlyInDebug = true,
    .openFailure = "Fehler in Fkt. SQLOpenS41P_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS41P_Sel(). RC: %ld",
    .jobFailure = "Fehler in Fill_MGSST41P_Upd(). RC: %ld",
};

}  // namespace

// Links each reader's authorisations to the days of its control area's calendar: ZBRTTP=KALTTP
// keeps an authorisation only on days of the same KALTTP, and BAKWTG gives the day number. A zone
// with two opening ranges gives two rows per matching day. Since the control area is not selected,
// distinct merges rows that differ only in it. The tie-break adds the two columns the main order
// lacks.
std::string CursorSql(const db::Dialect& dialect, const std::string& /*schema*/, bool selective) {
  return "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Zeitplan ," +
         terminal::ReaderNumber(dialect) + " Wochennummer ,ZBRZZZ Zeitzone ,BAKWTG Tagnr ," +
         dialect.MinutesAsHhmm("ZUZVON", true) + " Uhrzeit_Von ," +
         dialect.MinutesAsHhmm("ZUZBIS", true) +
         " Uhrzeit_Bis  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR "
         ",QVSYSTEM.QVS402ZUZ ,QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
         "ZLSZKO=ZBRZKO and ZBRZZZ=ZUZNUM and ZKOKAL=KALNUM and ZBRTTP=KALTTP and " +
         terminal::CalendarWindow(dialect) + " and " + Active("ZLSSTA") + " and " +
         Active("ZKOSTA") + " and " + Active("ZBRSTA") + " and " + Active("ZUZSTA") +
         (selective ? " and ZKONUM=:b0" : "") +
         "  order by Terminalname ,Firma ,Zeitplan ,Wochennummer ,Tagnr ,Uhrzeit_Von" +
         dialect.TieBreak(" ,Uhrzeit_Bis ,Zeitzone");
}

const FileType kFileType = {
    .code = "41P",
    .usage = "41p  f. Datei MGSST41P",
    .writer = "Fill_MGSST41P",
    .openFailure = "Fehler in Fkt. SQLOpenS41P(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS41P(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns, .selectiveBinds = kSelectiveBinds},
    .update = &kUpdate,
};

}  // namespace sstkez::mgsst41p
