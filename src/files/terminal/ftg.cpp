#include "files/terminal/ftg.h"

#include "base/text.h"

namespace sstkez {

namespace {

std::string Decimal(const db::Field& field, std::size_t capacity) {
  return field.null ? std::string() : Cut(Format("%lld", field.integer), capacity);
}

}  // namespace

std::string FtgCursorSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string day = dialect.Date("KA2DTM");
  return "select distinct ZLSTRM ," + dialect.DateText(day, "YYYY") + " Jahr ," +
         dialect.DateText(day, "YYYYMMDD") +
         " Datum ,TT2TXT ,TT2KRT ,KA2NUM ,KA2TTP ,TRMSPR  from " + schema +
         ".QVS133KA2 ,QVSYSTEM.QVS401zls ,QVSYSTEM.QVS402zko ," + schema +
         ".QVS132TT2 ,QVSYSTEM.QVS1140TRM  where ZLSZKO=ZKONUM and " + dialect.Year(day) +
         ">=" + dialect.Year(dialect.Today()) +
         "-1 and KA2TTP=TT2NUM and TT2FTG=1 and TRMNAM=ZLSTRM  order by ZLSTRM ,Datum ,KA2NUM" +
         dialect.NullsLast();
}

db::Status SQLOpenFtg(ExportContext& ctx, db::Query& cursor) {
  const db::Status status = ctx.db().Prepare(FtgCursorSql(ctx.db().dialect(), ctx.current.schema),
                                             {db::Text(255), db::Text(4), db::Text(8), db::Text(20),
                                              db::Text(1), db::Int(), db::Int(), db::Int()},
                                             {}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open();
}

db::Status SQLFetchFtg(db::Query& cursor, HolidayRow& row) {
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.terminal = fields[0].text;
  row.year = fields[1].text;
  row.date = fields[2].text;
  row.text = fields[3].text;
  row.krt = fields[4].text;
  row.calendar = Decimal(fields[5], 3);
  row.dayType = Decimal(fields[6], 3);
  row.language = fields[7].null ? 0 : fields[7].integer;
  return db::kOk;
}

db::Status SQLPrepareTranslation(ExportContext& ctx, db::Query& lookup) {
  return ctx.db().Prepare("select DI2TXT  from " + ctx.current.schema +
                              ".QVS122DI2  where ((DI2KEY=:b0 and DI2FNA=:b1) and DI2SPR=:b2)",
                          {db::Text(120)}, {std::string(), std::string(), 0LL}, db::Mode::kTolerant,
                          lookup);
}

db::Status SQLReadTranslation(db::Query& lookup, const std::string& key,
                              const std::string& fieldName, long long language,
                              std::string& result) {
  result.clear();
  if (!lookup.valid()) return db::kFetchOutOfSequence;
  db::Status status = lookup.Open({key, fieldName, language});
  db::Row fields;
  // A lookup that could not be opened makes its fetch fail as well.
  if (status == db::kOk) status = lookup.Fetch(fields);
  lookup.Close();
  if (status == db::kOk || status == db::kNullNoIndicator) result = fields[0].text;
  return status;
}

int Fill_Ftg(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei: %s fuellen...", spec.path.c_str());
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    // Prepared once per tenant, before the holiday cursor opens; a failure
    // here only means that no translation is found.
    db::Query lookup;
    (void)SQLPrepareTranslation(ctx, lookup);

    db::Query cursor;
    HolidayRow row;
    std::string translation;
    return WriteCursor(
        ctx, out, SQLOpenFtg(ctx, cursor), "Fehler in Fkt. SQLOpenFtg(). RC: %ld",
        [&](std::string& line) {
          row = HolidayRow{};
          const db::Status status = SQLFetchFtg(cursor, row);
          if (status != db::kOk) return status;
          row.licence = ctx.current.licence;
          row.tenant = ctx.current.number;
          const std::string key = Cut(row.dayType + "#", 4);
          (void)SQLReadTranslation(lookup, key, "TT2TXT", row.language, translation);
          if (!translation.empty()) row.text = Cut(translation, 20);
          line = FormatRecord({{row.terminal, 255},
                               {row.licence, 5},
                               {row.tenant, 5},
                               {row.year, 4},
                               {row.date, 8},
                               {row.text, 20},
                               {row.krt, 1},
                               {row.calendar, 3}});
          return status;
        },
        "Fehler in Fkt. SQLFetchFtg(). RC: %ld");
  });
}

}  // namespace sstkez
