/*
 * Describes the function-code export as data for the shared file-type machinery: record layout,
 * cursor and one adjustment of the fetched values.
 */
#include "files/absence/fcd.h"

namespace sstkez::fcd {
namespace {

// The entries stand in the order of the Field enum, whose values index the record.
constexpr FieldSpec kLayout[] = {
    {"licence", 5},   {"tenant number", 5}, {"function-code number", 3, FieldKind::kNumber},
    {"short key", 2}, {"text", 50},         {"type", 5},
    {"code", 5},
};

// Must follow the select list in CursorSql; licence and tenant number are not selected and are
// named separately in kFileType.
constexpr ColumnSpec kColumns[] = {
    IntColumn(kNumber), TextColumn(kKrt), TextColumn(kText), TextColumn(kType), TextColumn(kCode),
};

// A code that is NULL or empty is written as "-9".
void Adjust(const db::Row& /*row*/, Record& record) {
  // Only a zero-length code is replaced; one made of blanks would stay.
  if (record[kCode].empty()) record[kCode] = "-9";
}

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool /*selective*/) {
  return "select FcdNum ,FcdKrt ,FcdTxt ,FcdTyp ,FcdFcd  from " + schema +
         ".Qvs131Fcd  where FcdMap=1  order by FcdNum" + dialect.NullsLast();
}

const FileType kFileType = {
    .code = "FCD",
    .usage = "FCD  f. Funktionscodes",
    .writer = "Fill_Fcd",
    .tenantLoop = true,
    .openFailure = "Fehler in Fkt. SQLOpenFcd(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchFcd(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns},
    .licenceField = kLicence,
    .tenantField = kTenant,
    .adjust = Adjust,
};

}  // namespace sstkez::fcd
