#include "files/master/kst.h"

#include "base/text.h"

namespace sstkez::kst {
namespace {

constexpr FieldSpec kLayout[] = {
    {"cost-centre number", 30},
    {"tenant number", 5},
    {"licence", 5},
    {"KstApz", 7, FieldKind::kNumber},
    {"reserved", 7},
    {"cost-centre text", 30},
    {"changed by", 50},
};

// KstNum has no indicator: a NULL number fails the fetch (-1405), and -1002
// is not taken for the end.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kNumber, 0, false),
    TextColumn(kText),
    TextColumn(kChangedBy),
    IntColumn(kNoField),
};

// Trailing blanks and tabs go; KstApz is written in decimal when it fits its
// field (a wider value is left out rather than cut to a wrong number).
void Adjust(const db::Row& row, Record& record) {
  TrimRight(record[kNumber]);
  TrimRight(record[kText]);
  TrimRight(record[kChangedBy]);
  if (!row[3].null) {
    std::string apz = Format("%lld", row[3].integer);
    if (apz.size() <= kLayout[kApz].width) record[kApz] = std::move(apz);
  }
}

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool /*selective*/) {
  return "select KstNum ,KstTxt ,KstErf ,KstApz  from " + schema +
         ".O1003KstStelle  where (KstSta is null or (KstSta<>4 and KstSta<>8))  order by KstNum" +
         dialect.NullsLast();
}

const FileType kFileType = {
    .code = "KST",
    .usage = "KST  f. Datei Kostenst",
    .writer = "Fill_Kst",
    .tenantLoop = true,
    .openFailure = "Fehler in Fkt. SQL_Open_Kst(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQL_Fetch_Kst(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql,
               .columns = kColumns,
               .fetch = {.acceptNull = false, .endOnOutOfSequence = false}},
    .licenceField = kLicence,
    .tenantField = kTenant,
    .adjust = Adjust,
};

}  // namespace sstkez::kst
