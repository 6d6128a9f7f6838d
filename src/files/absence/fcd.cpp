#include "files/absence/fcd.h"

#include "base/text.h"

namespace sstkez {

std::string FcdCursorSql(const db::Dialect& dialect, const std::string& schema) {
  return "select FcdNum ,FcdKrt ,FcdTxt ,FcdTyp ,FcdFcd  from " + schema +
         ".Qvs131Fcd  where FcdMap=1  order by FcdNum" + dialect.NullsLast();
}

db::Status SQLOpenFcd(ExportContext& ctx, db::Query& cursor) {
  const db::Status status =
      ctx.db().Prepare(FcdCursorSql(ctx.db().dialect(), ctx.current.schema),
                       {db::Int(), db::Text(2), db::Text(50), db::Text(5), db::Text(5)}, {},
                       db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open();
}

db::Status SQLFetchFcd(db::Query& cursor, FcdRow& row) {
  row = FcdRow{};
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  if (!fields[0].null) row.number = Cut(Format("%lld", fields[0].integer), 3);
  row.krt = fields[1].text;
  row.text = fields[2].text;
  row.type = fields[3].text;
  row.code = fields[4].text;
  return db::kOk;
}

int Fill_Fcd(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    db::Query cursor;
    FcdRow row;
    return WriteCursor(
        ctx, out, SQLOpenFcd(ctx, cursor), "Fehler in Fkt. SQLOpenFcd(). RC: %ld",
        [&](std::string& line) {
          const db::Status status = SQLFetchFcd(cursor, row);
          row.licence = ctx.current.licence;
          row.tenant = ctx.current.number;
          if (row.code.empty()) row.code = "-9";
          line = FormatRecord({{row.licence, 5},
                               {row.tenant, 5},
                               {row.number, 3},
                               {row.krt, 2},
                               {row.text, 50},
                               {row.type, 5},
                               {row.code, 5}});
          return status;
        },
        "Fehler in Fkt. SQLFetchFcd(). RC: %ld");
  });
}

}  // namespace sstkez
