/*
 * Describes the 35P export as data: kFileType ties together the record layout, the query, the
 * column mapping and the messages for the full and the update file. Rows from CursorSql fill the
 * record through kColumns, and Adjust then sets the one field that the mapping leaves out.
 */
#include "files/terminal/mgsst35p.h"

#include "files/terminal/terminal_sql.h"

namespace sstkez::mgsst35p {
namespace {

using terminal::Active;

// Entries follow the order of the Field enum, as do kColumns and the select list, so a new column
// belongs at the same place in all of them.
constexpr FieldSpec kLayout[] = {
    {"Terminalname", 255},
    {"Firma", 3, FieldKind::kNumber},
    {"Berechtigungsklasse", 5},
    {"Leser", 2, FieldKind::kNumber},
    {"WocheLeser", 2, FieldKind::kNumber},
    {"Wochenplan", 3},
    {"Kontrollbereich", 5},
    {"Zeitzone", 5},
    {"Zeitbuchung_erlaubt", 1, FieldKind::kNumber},
};

// The week plan is the class once more, read with room for three characters.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kTerminalname),    TextColumn(kFirma),      TextColumn(kBerechtigungsklasse),
    TextColumn(kLeser),           TextColumn(kWocheLeser), TextColumn(kWochenplan),
    TextColumn(kKontrollbereich), TextColumn(kZeitzone),   IntColumn(kNoField),
};

constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

// The ninth select column is mapped to kNoField, so its value reaches the record only here, by its
// position 8.
void Adjust(const db::Row& row, Record& record) {
  record[kZeitbuchungErlaubt] = TimeBookingFlag(row[8].null ? 0 : row[8].integer);
}

constexpr UpdateFile kUpdate = {
    .fileName = "mgsst35p_upd.imp",
    .writer = "Fill_MGSST35P_Upd",
    // Logged in every run, debug or not.
    .openingFormat = "Importdatei: %s fuellen: Kontrollbereich: %s",
    .openFailure = "Fehler in Fkt. SQLOpenS35P_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS35P_Sel(). RC: %ld",
    .jobFailure = "Fehler in Fill_MGSST35P_Upd(). RC: %ld",
};

}  // namespace

// The tie-break columns complete the sort: WocheLeser and Wochenplan merely repeat Leser and
// Berechtigungsklasse, so no selected column is left open.
std::string CursorSql(const db::Dialect& dialect, const std::string& /*schema*/, bool selective) {
  const std::string reader = terminal::ReaderNumber(dialect);
  return "select distinct ZLSTRM Terminalname ,'001' Firma ,ZBRZBK Berechtigungsklasse ," + reader +
         " Leser ," + reader +
         " WocheLeser ,ZBRZBK Wochenplan ,ZLSZKO Kontrollbereich ,ZBRZZZ Zeitzone ,coalesce "
         "(ZBRZTB,0) Zeitbuchung_erlaubt  from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO "
         ",QVSYSTEM.QVS404ZBR  where ZLSZKO=ZKONUM and ZLSZKO=ZBRZKO and " +
         Active("ZLSSTA") + " and " + Active("ZKOSTA") + " and " + Active("ZBRSTA") +
         (selective ? " and ZKONUM=:b0" : "") +
         "  order by Terminalname ,Firma ,Berechtigungsklasse ,Leser" +
         dialect.TieBreak(" ,Kontrollbereich ,Zeitzone ,Zeitbuchung_erlaubt");
}

std::string TimeBookingFlag(long long value) {
  // Values outside one digit become 0 first: 12 and -1 give "0", as does 7, and only 1 gives "1".
  const long long digit = value < 0 || value > 9 ? 0 : value;
  return digit == 1 ? "1" : "0";
}

const FileType kFileType = {
    .code = "35P",
    .usage = "35p  f. Datei MGSST35P",
    .writer = "Fill_MGSST35P",
    .openFailure = "Fehler in Fkt. SQLOpenS35P(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS35P(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns, .selectiveBinds = kSelectiveBinds},
    .adjust = Adjust,
    .update = &kUpdate,
};

}  // namespace sstkez::mgsst35p
