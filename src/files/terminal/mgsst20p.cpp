#include "files/terminal/mgsst20p.h"

#include <optional>

#include "base/text.h"
#include "files/terminal/terminal_sql.h"

namespace sstkez {

using terminal::Active;
using terminal::CalendarWindow;
using terminal::IsOracle;
using terminal::ReaderNumber;

std::string FormatS20P(const S20PRecord& r) {
  return FormatRecord({{r.terminal, 255},
                       {r.reader, 2},
                       {r.dayNumber, 1},
                       {r.timeZone, 5},
                       {r.openFrom, 4},
                       {r.openTo, 4}});
}

namespace {

// Tables and conditions shared by the terminal-day and the time-zone query.
// The governing class is the reader's own, else its control area's.
std::string ReaderDaysFromWhere(const db::Dialect& dialect) {
  return " from QVSYSTEM.QVS401ZLS ,QVSYSTEM.QVS402ZKO ,QVSYSTEM.QVS404ZBR ,QVSYSTEM.QVS402ZUZ "
         ",QVSYSTEM.QVS133KAL ,QVSYSTEM.QVS133BAK  where ZLSZKO=ZKONUM and "
         "ZBRZBK=coalesce(ZLSTFR,ZKOTFS) and ZKOKAL=KALNUM and ZBRZZZ=ZUZNUM and " +
         CalendarWindow(dialect) + " and " + Active("ZLSSTA") + " and " + Active("ZKOSTA") +
         " and " + Active("ZBRSTA") + " and " + Active("ZUZSTA");
}

}  // namespace

std::string S20PSql(const db::Dialect& dialect, bool oneControlArea) {
  return "select distinct ZLSTRM Terminal ," + ReaderNumber(dialect) + " Leser ,BAKWTG TagNr " +
         ReaderDaysFromWhere(dialect) + (oneControlArea ? " and ZKONUM=:b0" : "") +
         "  order by Terminal ,Leser ,TagNr";
}

std::string S20PTagesPlanSql(const db::Dialect& dialect) {
  return "select distinct ZBRZZZ " + ReaderDaysFromWhere(dialect) +
         " and ZLSTRM=:b0 and ZLSLES=:b1 and ZBRTTP=KALTTP and bakwtg=:b2" +
         (IsOracle(dialect) ? "" : "  order by ZBRZZZ");
}

std::string S20PUhrZeitSql(const db::Dialect& dialect) {
  const std::string from = terminal::MinutesAsHhmm(
      dialect, "ZUZVON", "trim(to_char(((TRUNC((ZUZVON/60))* 100)+MOD(ZUZVON,60)),'0000'))");
  const std::string to = terminal::MinutesAsHhmm(
      dialect, "ZUZBIS", "trim(to_char(((TRUNC((ZUZBIS/60))* 100)+MOD(ZUZBIS,60)),'0000'))");
  return "select " + from + " Offen_Von ," + to +
         " Offen_Bis  from QVSYSTEM.QVS402ZUZ  where ZUZNUM=:b0" +
         (IsOracle(dialect) ? "" : "  order by Offen_Von ,Offen_Bis");
}

namespace {

// What tells the full writer and the update writer apart.
struct Variant {
  FileSpec spec;
  std::optional<std::string> controlArea;
  const char* openDaysMessage;
  const char* fetchDaysMessage;
  const char* openPlanMessage;
};

// Prepares `query` at its first use in a writer call, then only re-executes it.
db::Status OpenLookup(ExportContext& ctx, db::Query& query, const std::string& sql,
                      std::vector<db::Column> columns, std::vector<db::BindValue> bindTypes,
                      const db::Binds& binds) {
  if (!query.valid()) {
    const db::Status status =
        ctx.db().Prepare(sql, std::move(columns), std::move(bindTypes), db::Mode::kSmall, query);
    if (status != db::kOk) return status;
  }
  return query.Open(binds);
}

db::Status FetchDay(db::Query& days, S20PRecord& record) {
  db::Row row;
  const db::Status status = days.Fetch(row);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  record = S20PRecord{};
  record.terminal = row[0].text;
  record.reader = row[1].text;
  if (!row[2].null) record.dayNumber = Cut(Format("%lld", row[2].integer), 1);
  return db::kOk;
}

int Write(ExportContext& ctx, const Variant& v) {
  return RunFile(ctx, v.spec, [&](OutputFile& out) {
    const db::Dialect& dialect = ctx.db().dialect();
    db::Query days;
    db::Query plan;
    db::Query hours;
    const auto fail = [&](const char* format, db::Status status) {
      ctx.LogDb(Format(format, status.code()), status);
      hours.Close();
      plan.Close();
      days.Close();
      return Outcome::kFailed;
    };

    db::Status status = ctx.db().Prepare(
        S20PSql(dialect, v.controlArea.has_value()), {db::Text(255), db::Text(2), db::Int()},
        v.controlArea ? std::vector<db::BindValue>{std::string()} : std::vector<db::BindValue>{},
        db::Mode::kStream, days);
    if (status == db::kOk) {
      status = v.controlArea ? days.Open({*v.controlArea}) : days.Open();
    }
    if (status != db::kOk) {
      ctx.LogDb(Format(v.openDaysMessage, status.code()), status);
      return Outcome::kOpenFailed;
    }

    const std::string planSql = S20PTagesPlanSql(dialect);
    const std::string hoursSql = S20PUhrZeitSql(dialect);
    S20PRecord record;
    while ((status = FetchDay(days, record)) == db::kOk) {
      status = OpenLookup(ctx, plan, planSql, {db::Text(30)},
                          {std::string(), std::string(), std::string()},
                          {record.terminal, record.reader, record.dayNumber});
      if (status != db::kOk) return fail(v.openPlanMessage, status);
      bool anyZone = false;
      db::Row zoneRow;
      for (;;) {
        record.timeZone.clear();
        status = plan.Fetch(zoneRow);
        if (status == db::kNoData) break;
        if (status != db::kOk)
          return fail("Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld", status);
        anyZone = true;
        // The zone is looked up whole; the record holds its first five characters.
        const std::string zone = zoneRow[0].text;
        record.timeZone = Cut(zone, 5);
        status =
            OpenLookup(ctx, hours, hoursSql, {db::Text(4), db::Text(4)}, {std::string()}, {zone});
        if (status != db::kOk) return fail("Fehler in Fkt. SQLOpenS20PUhrZeit(). RC: %ld", status);
        db::Row hoursRow;
        for (;;) {
          record.openFrom.clear();
          record.openTo.clear();
          status = hours.Fetch(hoursRow);
          if (status == db::kNoData) break;
          if (status != db::kOk) {
            return fail("Fehler in Fkt. SQLFetchS20PUhrZeit(). RC: %ld", status);
          }
          record.openFrom = hoursRow[0].text;
          record.openTo = hoursRow[1].text;
          if (!record.openFrom.empty() && !out.WriteLine(FormatS20P(record))) {
            return Outcome::kWriteFailed;
          }
        }
        hours.Close();
      }
      if (!anyZone && !out.WriteLine(FormatS20P(record))) return Outcome::kWriteFailed;
      plan.Close();
    }
    if (status != db::kNoData) return fail(v.fetchDaysMessage, status);
    days.Close();
    return Outcome::kDone;
  });
}

}  // namespace

int Fill_MGSST20P(ExportContext& ctx) {
  Variant v;
  v.spec.path = ctx.outputPath;
  v.spec.openingLine = Format("Importdatei: %s fuellen...", v.spec.path.c_str());
  // The full writer reports a failed open of either query as a fetch.
  v.openDaysMessage = "Fehler in Fkt. SQLFetchS20P(). RC: %ld";
  v.fetchDaysMessage = "Fehler in Fkt. SQLFetchS20P(). RC: %ld";
  v.openPlanMessage = "Fehler in Fkt. SQLFetchS20P(). RC: %ld";
  return Write(ctx, v);
}

int Fill_MGSST20P_Upd(ExportContext& ctx, const std::string& controlArea) {
  Variant v;
  v.spec.path = UpdatePath(ctx, "mgsst20p_upd.imp");
  v.spec.openFailFormat = "Oeffnen der Datei %s fehlgeschlagen.";
  v.spec.firstWrite = &ctx.firstWrite.mgsst20p;
  if (ctx.debug()) {
    v.spec.openingLine = Format("Importdatei: %s fuellen: Kontrollbereich: %s", v.spec.path.c_str(),
                                controlArea.c_str());
  }
  v.controlArea = controlArea;
  v.openDaysMessage = "Fehler in Fkt. SQLOpenS20P_Sel(). RC: %ld";
  v.fetchDaysMessage = "Fehler in Fkt. SQLFetchS20P_Sel(). RC: %ld";
  v.openPlanMessage = "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld";
  return Write(ctx, v);
}

}  // namespace sstkez
