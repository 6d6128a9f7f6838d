#include "files/master/kst.h"

#include <utility>

#include "base/text.h"

namespace sstkez {

namespace {

constexpr std::size_t kApzWidth = 7;

}  // namespace

std::string KstCursorSql(const db::Dialect& dialect, const std::string& schema) {
  return "select KstNum ,KstTxt ,KstErf ,KstApz  from " + schema +
         ".O1003KstStelle  where (KstSta is null or (KstSta<>4 and KstSta<>8))  order by KstNum" +
         dialect.NullsLast();
}

db::Status SQL_Open_Kst(ExportContext& ctx, db::Query& cursor) {
  const db::Status status = ctx.db().Prepare(
      KstCursorSql(ctx.db().dialect(), ctx.current.schema),
      {db::Text(30, false), db::Text(30), db::Text(50), db::Int()}, {}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open();
}

db::Status SQL_Fetch_Kst(db::Query& cursor, KstRow& row) {
  row = KstRow{};
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (fields.size() == 4) {
    row.number = fields[0].text;
    row.text = fields[1].text;
    row.changedBy = fields[2].text;
    TrimRight(row.number);
    TrimRight(row.text);
    TrimRight(row.changedBy);
    if (!fields[3].null) {
      // A value wider than the field is left out rather than cut to a wrong
      // number; the following fields keep their positions.
      std::string apz = Format("%lld", fields[3].integer);
      if (apz.size() <= kApzWidth) row.apz = std::move(apz);
    }
  }
  return status;
}

int Fill_Kst(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    db::Query cursor;
    KstRow row;
    return WriteCursor(
        ctx, out, SQL_Open_Kst(ctx, cursor), "Fehler in Fkt. SQL_Open_Kst(). RC: %ld",
        [&](std::string& line) {
          const db::Status status = SQL_Fetch_Kst(cursor, row);
          row.tenant = ctx.current.number;
          row.licence = ctx.current.licence;
          line = FormatRecord({{row.number, 30},
                               {row.tenant, 5},
                               {row.licence, 5},
                               {row.apz, kApzWidth},
                               {"", 7},
                               {row.text, 30},
                               {row.changedBy, 50}});
          return status;
        },
        "Fehler in Fkt. SQL_Fetch_Kst(). RC: %ld");
  });
}

}  // namespace sstkez
