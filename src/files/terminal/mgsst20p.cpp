#include "files/terminal/mgsst20p.h"

#include "base/text.h"
#include "export/frame.h"
#include "files/terminal/terminal_sql.h"

namespace sstkez::mgsst20p {
namespace {

using terminal::Active;

constexpr FieldSpec kLayout[] = {
    {"Terminal", 255}, {"Reader", 2},    {"Day number", 1},
    {"Time zone", 5},  {"Open from", 4}, {"Open to", 4},
};

constexpr ColumnSpec kColumns[] = {
    TextColumn(kTerminal),
    TextColumn(kReader),
    IntColumn(kDayNumber),
};

constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

// Tables and conditions shared by the terminal-day and the time-zone query.
// The governing class is the reader's own, else its control area's.
std::string ReaderDaysFromWhere(const db::Dialect& dialect) {
  return " from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
         ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
         "ZBRZBK=coalesce(ZLSTFR,ZKOTFS) and ZKOKAL=KALNUM and ZBRZZZ=ZUZNUM and " +
         terminal::CalendarWindow(dialect) + " and " + Active("ZLSSTA") + " and " +
         Active("ZKOSTA") + " and " + Active("ZBRSTA") + " and " + Active("ZUZSTA");
}

// Per terminal-day row: its time zones, and per zone its opening hours. A day
// without any time zone gives one record with the three time fields blank.
class ReaderDays : public RowHandler {
 public:
  explicit ReaderDays(bool update)
      : openPlanFailure_(update ? "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld"
                                // The full writer reports a failed open as a fetch.
                                : "Fehler in Fkt. SQLFetchS20P(). RC: %ld") {}

  Result OnRow(ExportContext& ctx, const db::Row& /*row*/, Record& record,
               OutputFile& out) override {
    const db::Dialect& dialect = ctx.db().dialect();
    db::Status status =
        db::OpenQuery(ctx.db(), plan_, TagesPlanSql(dialect), {db::Text(30)},
                      {record[kTerminal], record[kReader], record[kDayNumber]}, db::Mode::kSmall);
    if (!status.ok()) return Fail(ctx, openPlanFailure_, status);
    bool anyZone = false;
    db::Row zoneRow;
    while ((status = plan_.Next(zoneRow)).ok()) {
      anyZone = true;
      // The zone is looked up whole; the record holds its first five characters.
      const std::string zone = zoneRow[0].text;
      record[kTimeZone] = Cut(zone, kLayout[kTimeZone].width);
      status = db::OpenQuery(ctx.db(), hours_, UhrZeitSql(dialect), {db::Text(4), db::Text(4)},
                             {zone}, db::Mode::kSmall);
      if (!status.ok()) return Fail(ctx, "Fehler in Fkt. SQLOpenS20PUhrZeit(). RC: %ld", status);
      db::Row hoursRow;
      while ((status = hours_.Next(hoursRow)).ok()) {
        record[kOpenFrom] = hoursRow[0].text;
        record[kOpenTo] = hoursRow[1].text;
        if (!record[kOpenFrom].empty() && out.Write(record) != Result::kDone) {
          return Result::kFileFailed;
        }
      }
      if (status.code() != db::kNoData) {
        return Fail(ctx, "Fehler in Fkt. SQLFetchS20PUhrZeit(). RC: %ld", status);
      }
      hours_.Close();
    }
    if (status.code() != db::kNoData) {
      return Fail(ctx, "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld", status);
    }
    plan_.Close();
    if (anyZone) return Result::kDone;
    record[kTimeZone].clear();
    record[kOpenFrom].clear();
    record[kOpenTo].clear();
    return out.Write(record);
  }

 private:
  // Closes the nested queries from the innermost outwards.
  Result Fail(ExportContext& ctx, const char* format, const db::Status& status) {
    LogStatus(ctx, format, status);
    hours_.Close();
    plan_.Close();
    return Result::kDbFailed;
  }

  const char* openPlanFailure_;
  db::Query plan_;  // prepared at its first use in a writer call
  db::Query hours_;
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& /*ctx*/, const std::string* selection) {
  return std::make_unique<ReaderDays>(selection != nullptr);
}

constexpr UpdateFile kUpdate = {
    .fileName = "mgsst20p_upd.imp",
    .writer = "Fill_MGSST20P_Upd",
    .openingFormat = "Importdatei: %s fuellen: Kontrollbereich: %s",
    .openingOnlyInDebug = true,
    .openFailFormat = "Oeffnen der Datei %s fehlgeschlagen.",
    .openFailure = "Fehler in Fkt. SQLOpenS20P_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS20P_Sel(). RC: %ld",
    .jobFailure = "Fehler in Fill_MGSST20P_Upd(). RC: %ld",
};

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& /*schema*/, bool selective) {
  return "select distinct ZLSTRM Terminal ," + terminal::ReaderNumber(dialect) +
         " Leser ,BAKWTG TagNr " + ReaderDaysFromWhere(dialect) +
         (selective ? " and ZKONUM=:b0" : "") + "  order by Terminal ,Leser ,TagNr";
}

std::string TagesPlanSql(const db::Dialect& dialect) {
  return "select distinct ZBRZZZ " + ReaderDaysFromWhere(dialect) +
         " and ZLSTRM=:b0 and ZLSLES=:b1 and ZBRTTP=KALTTP and bakwtg=:b2" +
         dialect.TieBreak("  order by ZBRZZZ");
}

std::string UhrZeitSql(const db::Dialect& dialect) {
  return "select " + dialect.MinutesAsHhmm("ZUZVON") + " Offen_Von ," +
         dialect.MinutesAsHhmm("ZUZBIS") + " Offen_Bis  from QVSYSTEM.QVS402ZUZ  where ZUZNUM=:b0" +
         dialect.TieBreak("  order by Offen_Von ,Offen_Bis");
}

const FileType kFileType = {
    .code = "20P",
    .usage = "20p  f. Datei MGSST20P",
    .writer = "Fill_MGSST20P",
    .openingFormat = "Importdatei: %s fuellen...",
    // A failed open of the terminal-day query is reported as a fetch.
    .openFailure = "Fehler in Fkt. SQLFetchS20P(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchS20P(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns, .selectiveBinds = kSelectiveBinds},
    .handler = MakeHandler,
    .update = &kUpdate,
};

}  // namespace sstkez::mgsst20p
