#include "files/master/mnd.h"

#include "base/text.h"

namespace sstkez {

std::string MndCursorSql(const db::Dialect& dialect) {
  return "select distinct MNDLIZ Mnd_Lizenz ,MNDNUM Mnd_Nr ,MNDNA1 Mnd_Bezeichnung ,MNDSTA "
         "Mnd_Status ," +
         dialect.DateText("MNDDAT", "yyyymmddhh24miss") +
         " Aenderungsdatum ,MNDERF Aenderung_durch  from QVSYSTEM.QVS112MND  order by Mnd_Nr";
}

db::Status SQLOpen112Mnd(ExportContext& ctx, db::Query& cursor) {
  const db::Status status = ctx.db().Prepare(
      MndCursorSql(ctx.db().dialect()),
      {db::Text(5), db::Text(5), db::Text(50), db::Text(5), db::Text(14), db::Text(50)}, {},
      db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open();
}

db::Status SQLFetch112Mnd(db::Query& cursor, MndRow& row) {
  row = MndRow{};
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.licence = fields[0].text;
  row.number = fields[1].text;
  row.name = fields[2].text;
  row.status = fields[3].text;
  row.changed = fields[4].text;
  row.changedBy = fields[5].text;
  return db::kOk;
}

int Fill_MndStamm(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  return RunFile(ctx, spec, [&](OutputFile& out) {
    db::Query cursor;
    MndRow row;
    return WriteCursor(
        ctx, out, SQLOpen112Mnd(ctx, cursor), "Fehler in Fkt. SQLOpen112Mnd(). RC: %ld",
        [&](std::string& line) {
          const db::Status status = SQLFetch112Mnd(cursor, row);
          line = FormatRecord({{row.licence, 5},
                               {row.number, 5},
                               {row.name, 50},
                               {row.status, 5},
                               {row.changed, 14},
                               {row.changedBy, 50}});
          return status;
        },
        "Fehler in Fkt. SQLFetch112Mnd(). RC: %ld");
  });
}

}  // namespace sstkez
