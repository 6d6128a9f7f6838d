/*
 * Describes the tenant export purely as data: a fixed query, its column mapping and the record
 * layout, tied together in the file type, with no row handler or adjust step.
 */
#include "files/master/mnd.h"

namespace sstkez::mnd {
namespace {

// Entries follow the order of Field, which indexes them.
constexpr FieldSpec kLayout[] = {
    {"licence", 5},
    {"tenant number", 5},
    {"tenant name", 50},
    {"status", 5},
    {"last change", 14, FieldKind::kTimestamp},
    {"changed by", 50},
};

// Matched by position to the select list in CursorSql, so both must change together.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kLicence), TextColumn(kNumber),  TextColumn(kName),
    TextColumn(kStatus),  TextColumn(kChanged), TextColumn(kChangedBy),
};

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& /*schema*/,
                      bool /*selective*/) {
  // The date mask yields 4+2+2+2+2+2 = 14 characters, the width of "last change". "distinct"
  // compares all six columns, so a tenant number whose rows differ elsewhere still appears more
  // than once.
  return "select distinct MNDLIZ Mnd_Lizenz ,MNDNUM Mnd_Nr ,MNDNA1 Mnd_Bezeichnung ,MNDSTA "
         "Mnd_Status ," +
         dialect.DateText("MNDDAT", "yyyymmddhh24miss") +
         " Aenderungsdatum ,MNDERF Aenderung_durch  from QVSYSTEM.QVS112MND  order by Mnd_Nr";
}

const FileType kFileType = {
    .code = "MND",
    .usage = "Mnd  f. Datei MNDSTAMM",
    .writer = "Fill_MndStamm",
    .openFailure = "Fehler in Fkt. SQLOpen112Mnd(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetch112Mnd(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns},
};

}  // namespace sstkez::mnd
