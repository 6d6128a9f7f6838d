#include "files/terminal/mgsst20p.h"

#include <algorithm>
#include <bit>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/text.h"
#include "export/frame.h"
#include "files/terminal/terminal_sql.h"

namespace sstkez::mgsst20p {
namespace {

using terminal::Active;

constexpr FieldSpec kLayout[] = {
    {"Terminal", 255}, {"Reader", 2, FieldKind::kNumber},  {"Day number", 1, FieldKind::kNumber},
    {"Time zone", 5},  {"Open from", 4, FieldKind::kTime}, {"Open to", 4, FieldKind::kTime},
};

constexpr ColumnSpec kColumns[] = {
    TextColumn(kTerminal),
    TextColumn(kReader),
    IntColumn(kDayNumber),
};

constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

// Zones whose hours one statement reads for a control area, at most.
constexpr std::size_t kMaxZoneKeys = 256;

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
// Where the dialect batches lookups, the time zones come from one cursor and
// the hours of a zone are read once per writer call: for the full file a
// cursor in the terminal-day order, merged with it; for one control area the
// zones of every day of the area's readers, read whole at the first row and
// looked up by key (a reader's zones of other control areas belong to its
// days too, and their days need not be the area's), with the hours of those
// zones read by one statement for all of them (the full file reads every
// zone's hours at once at the first use). The one-by-one
// statements serve the rows whose bound values would differ from the stored
// ones (a cut name, a character Windows-1252 lacks, a reader or day number
// out of range).
class ReaderDays : public RowHandler {
 public:
  explicit ReaderDays(const std::string* selection)
      : selection_(selection),
        openPlanFailure_(selection != nullptr ? "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld"
                                              // The full writer reports a failed open as a fetch.
                                              : "Fehler in Fkt. SQLFetchS20P(). RC: %ld") {}

  // Where the dialect sends every row's statements, they run ahead on the
  // lookup connections: a batch's day plans, then the hours of the zones
  // they name.
  void BeforeCursor(ExportContext& ctx) override {
    const db::Dialect& dialect = ctx.db().dialect();
    ahead_ = !dialect.BatchesLookups() ? LookupAheadConnections(ctx) : nullptr;
    if (ahead_ == nullptr) return;
    planAhead_ = ahead_->Add("QVSYSTEM", TagesPlanSql(dialect), {db::Text(kZoneCapacity)},
                             {std::string(), std::string(), std::string()}, db::Mode::kSmall,
                             LookupRead::kAll);
    hoursAhead_ = ahead_->Add("QVSYSTEM", UhrZeitSql(dialect), {db::Text(4), db::Text(4)},
                              {std::string()}, db::Mode::kSmall, LookupRead::kAll);
  }

  std::size_t BatchRows(ExportContext& /*ctx*/) override {
    return ahead_ != nullptr ? kRowsAhead : 0;
  }

  Result OnBatch(ExportContext& /*ctx*/, std::span<const db::Row> rows) override {
    sentPlans_.clear();
    for (const db::Row& row : rows) sentPlans_.push_back({planAhead_, PlanBinds(row)});
    ahead_->Send(sentPlans_);
    return Result::kDone;
  }

  bool SendsBatches(ExportContext& /*ctx*/) override { return ahead_ != nullptr; }

  void ReceiveBatch(ExportContext& /*ctx*/) override {
    ahead_->Receive();
    plans_.clear();
    std::vector<LookupRequest> hours;
    std::map<std::string, std::size_t> zones;
    for (std::size_t i = 0; i < sentPlans_.size(); ++i) {
      const LookupAnswer* plan = ahead_->Answer(i, planAhead_, sentPlans_[i].binds);
      // Without an answer the row's own statement runs (no values match).
      plans_.push_back(plan != nullptr ? Plan{sentPlans_[i].binds, *plan} : Plan{});
      if (plan == nullptr) continue;
      for (const db::Row& zone : plan->rows) {
        if (zones.emplace(zone[0].text, hours.size()).second) {
          hours.push_back({hoursAhead_, {zone[0].text}});
        }
      }
    }
    ahead_->Send(hours);
    ahead_->Receive();
    hoursOfZoneAhead_.clear();
    for (const auto& [zone, index] : zones) {
      if (const LookupAnswer* answer = ahead_->Answer(index, hoursAhead_, {zone})) {
        hoursOfZoneAhead_.emplace(zone, *answer);
      }
    }
    rowOfBatch_ = 0;
  }

  Result OnRow(ExportContext& ctx, const db::Row& row, Record& record, OutputFile& out) override {
    if (!ctx.db().dialect().BatchesLookups()) return LookUp(ctx, record, out);
    bool exact = !row[0].null && !row[2].null && Exact(record[kTerminal], row[2].integer);
    const Result found = selection_ != nullptr ? FromAreaZones(ctx, row, record, exact)
                                               : Merge(ctx, row, record, exact);
    if (found != Result::kDone) return found;
    // A day the zone cursor gives no zone is asked alone: the two cursors
    // may see different days when a run crosses midnight.
    if (!exact || dayZones_.empty()) return LookUp(ctx, record, out);
    for (const std::string& zone : dayZones_) {
      record[kTimeZone] = Cut(zone, kLayout[kTimeZone].width);
      if (const Result result = WriteHours(ctx, zone, record, out); result != Result::kDone) {
        return result;
      }
    }
    return Result::kDone;
  }

  void AfterCursor(ExportContext& /*ctx*/) override { zones_.Close(); }

 private:
  enum PlanColumn { kPlanTerminal, kPlanReader, kPlanDay, kPlanZone, kPlanExact };

  // Opens the zone cursor at the first row.
  Result OpenZones(ExportContext& ctx) {
    zonesOpen_ = true;
    db::Binds binds;
    if (selection_ != nullptr) binds.emplace_back(*selection_);
    const db::Status status =
        db::OpenQuery(ctx.db(), zones_, ZoneCursorSql(ctx.db().dialect(), selection_ != nullptr),
                      {db::Text(kLayout[kTerminal].width), db::Text(kLayout[kReader].width),
                       db::Int(), db::Text(kZoneCapacity), db::Int()},
                      binds, CursorMode(selection_));
    if (!status.ok()) return Fail(ctx, openPlanFailure_, status);
    return NextZone(ctx);
  }

  // Whether the zone row in zone_ is bound as it is stored.
  bool ZoneExact() const {
    return zone_[kPlanExact].integer == 1 &&
           Exact(zone_[kPlanTerminal].text, zone_[kPlanDay].integer);
  }

  // The full file: the time zones of the day from the merged cursor into
  // dayZones_; `exact` becomes false where a zone row is not bound as stored.
  Result Merge(ExportContext& ctx, const db::Row& row, Record& record, bool& exact) {
    if (!zonesOpen_) {
      if (const Result result = OpenZones(ctx); result != Result::kDone) return result;
    }
    dayZones_.clear();
    while (haveZone_ && zone_[kPlanTerminal].text == record[kTerminal] &&
           zone_[kPlanReader].text == record[kReader] &&
           zone_[kPlanDay].integer == row[2].integer) {
      exact = exact && ZoneExact();
      dayZones_.push_back(zone_[kPlanZone].text);
      if (const Result result = NextZone(ctx); result != Result::kDone) return result;
    }
    return Result::kDone;
  }

  // One control area: the day's time zones from the zones of the area's
  // readers into dayZones_, as Merge does.
  Result FromAreaZones(ExportContext& ctx, const db::Row& row, Record& record, bool& exact) {
    if (!zonesOpen_) {
      if (const Result result = OpenZones(ctx); result != Result::kDone) return result;
      while (haveZone_) {
        DayZones& day = areaZones_[{zone_[kPlanTerminal].text, zone_[kPlanReader].text,
                                    zone_[kPlanDay].integer}];
        day.exact = day.exact && ZoneExact();
        day.zones.push_back(zone_[kPlanZone].text);
        if (const Result result = NextZone(ctx); result != Result::kDone) return result;
      }
      zones_.Close();
      ReadAreaHours(ctx);
    }
    dayZones_.clear();
    const auto found = areaZones_.find({record[kTerminal], record[kReader], row[2].integer});
    if (found == areaZones_.end()) return Result::kDone;
    exact = exact && found->second.exact;
    dayZones_ = found->second.zones;
    return Result::kDone;
  }

  // Whether a terminal-day key is bound as it is stored: no cut terminal,
  // none with a character Windows-1252 lacks (it arrives as "?"), one digit
  // for the day. The zone cursor checks the reader too.
  static bool Exact(const std::string& terminal, long long day) {
    return terminal.size() < kLayout[kTerminal].width && terminal.find('?') == std::string::npos &&
           day >= 0 && day <= 9;
  }

  Result NextZone(ExportContext& ctx) {
    const db::Status status = zones_.Next(zone_);
    haveZone_ = status.ok();
    if (haveZone_ || status.code() == db::kNoData) return Result::kDone;
    return Fail(ctx, openPlanFailure_, status);
  }

  // Whether a zone text binds as it is stored: not cut, no character
  // Windows-1252 lacks.
  static bool ExactZone(const std::string& zone) {
    return zone.size() < kZoneCapacity && zone.find('?') == std::string::npos;
  }

  // The full file: the hours of every zone whose text binds as it is stored,
  // read with one statement at the first use; a failure leaves each zone to
  // its own statement.
  void ReadAllHours(ExportContext& ctx) {
    allHoursTried_ = true;
    db::Query query;
    db::Status status =
        db::OpenQuery(ctx.db(), query, AllHoursSql(ctx.db().dialect()),
                      {db::Text(kZoneCapacity), db::Text(4), db::Text(4)}, {}, db::Mode::kTolerant);
    if (!status.ok()) return;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> all;
    db::Row row;
    while ((status = query.Next(row)).ok()) {
      if (row[0].null || !ExactZone(row[0].text)) continue;
      auto& hours = all[row[0].text];
      if (!row[1].text.empty()) hours.emplace_back(row[1].text, row[2].text);
    }
    query.Close();
    if (status.code() != db::kNoData) return;
    hoursOfZone_.merge(all);
    allHours_ = true;
  }

  // One control area: the hours of the zones of the area's days that bind as
  // stored, read with one statement per kMaxZoneKeys zones when the zones
  // are read. A zone the statement finds no row of, and every zone of a
  // statement that fails, is left to its own statement.
  void ReadAreaHours(ExportContext& ctx) {
    std::vector<std::string> zones;
    for (const auto& [day, found] : areaZones_) {
      for (const std::string& zone : found.zones) {
        if (ExactZone(zone)) zones.push_back(zone);
      }
    }
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    const db::Dialect& dialect = ctx.db().dialect();
    for (std::size_t first = 0; first < zones.size(); first += kMaxZoneKeys) {
      const std::span<const std::string> keys(zones.data() + first,
                                              std::min(kMaxZoneKeys, zones.size() - first));
      // Places for a power of two of keys, so that a few texts serve every
      // area; the last key fills the places left.
      const std::size_t places = std::max<std::size_t>(8, std::bit_ceil(keys.size()));
      db::Binds binds;
      if (dialect.BindsKeyArray()) {
        binds.emplace_back(db::Dialect::KeyArray(keys));
      } else {
        for (std::size_t i = 0; i < places; ++i) {
          binds.emplace_back(keys[std::min(i, keys.size() - 1)]);
        }
      }
      db::Query query;
      db::Status status = db::OpenQuery(ctx.db(), query, ZoneHoursSql(dialect, places),
                                        {db::Text(kZoneCapacity), db::Text(4), db::Text(4)}, binds,
                                        db::Mode::kTolerant);
      if (!status.ok()) continue;
      std::map<std::string, std::vector<std::pair<std::string, std::string>>> read;
      db::Row row;
      while ((status = query.Next(row)).ok()) {
        if (row[0].null || !std::binary_search(keys.begin(), keys.end(), row[0].text)) continue;
        auto& hours = read[row[0].text];
        if (!row[1].text.empty()) hours.emplace_back(row[1].text, row[2].text);
      }
      query.Close();
      if (status.code() == db::kNoData) hoursOfZone_.merge(read);
    }
  }

  // The records of one zone, its hours read at its first use in the call.
  Result WriteHours(ExportContext& ctx, const std::string& zone, Record& record, OutputFile& out) {
    if (selection_ == nullptr && !allHoursTried_) ReadAllHours(ctx);
    // A zone the statement for all found no hours of has none.
    if (allHours_ && ExactZone(zone)) hoursOfZone_.try_emplace(zone);
    const auto known = hoursOfZone_.find(zone);
    if (known != hoursOfZone_.end()) {
      for (const auto& [from, to] : known->second) {
        record[kOpenFrom] = from;
        record[kOpenTo] = to;
        if (out.Write(record) != Result::kDone) return Result::kFileFailed;
      }
      return Result::kDone;
    }
    db::Status status = db::OpenQuery(ctx.db(), hoursQuery_, UhrZeitSql(ctx.db().dialect()),
                                      {db::Text(4), db::Text(4)}, {zone}, db::Mode::kSmall);
    if (!status.ok()) return Fail(ctx, "Fehler in Fkt. SQLOpenS20PUhrZeit(). RC: %ld", status);
    std::vector<std::pair<std::string, std::string>> written;
    db::Row hoursRow;
    while ((status = hoursQuery_.Next(hoursRow)).ok()) {
      if (hoursRow[0].text.empty()) continue;
      record[kOpenFrom] = hoursRow[0].text;
      record[kOpenTo] = hoursRow[1].text;
      if (out.Write(record) != Result::kDone) return Result::kFileFailed;
      written.emplace_back(record[kOpenFrom], record[kOpenTo]);
    }
    if (status.code() != db::kNoData) {
      return Fail(ctx, "Fehler in Fkt. SQLFetchS20PUhrZeit(). RC: %ld", status);
    }
    hoursQuery_.Close();
    hoursOfZone_.emplace(zone, std::move(written));
    return Result::kDone;
  }

  static Result WriteBlank(Record& record, OutputFile& out) {
    record[kTimeZone].clear();
    record[kOpenFrom].clear();
    record[kOpenTo].clear();
    return out.Write(record);
  }

  // The day plan's values for a cursor row, as its record holds them.
  static db::Binds PlanBinds(const db::Row& row) {
    const auto text = [&](std::size_t column, int field) {
      return row[column].null ? std::string(kLayout[field].initial)
                              : Cut(row[column].text, kLayout[field].width);
    };
    const std::string day = row[2].null ? std::string(kLayout[kDayNumber].initial)
                                        : Cut(std::to_string(row[2].integer), 1);
    return {text(0, kTerminal), text(1, kReader), day};
  }

  // All rows of `sql` for `binds` on the session's connection, as a lookup
  // connection reads them.
  static LookupAnswer ReadAll(ExportContext& ctx, db::Query& query, const std::string& sql,
                              std::vector<db::Column> columns, const db::Binds& binds) {
    LookupAnswer answer;
    answer.status =
        db::OpenQuery(ctx.db(), query, sql, std::move(columns), binds, db::Mode::kSmall);
    if (!answer.status.ok()) return answer;
    while ((answer.end = query.Next(answer.row)).ok()) answer.rows.push_back(answer.row);
    query.Close();
    return answer;
  }

  // The one-by-one statements: the day's zones, then per zone its hours,
  // run ahead where they were, else on the session's connection.
  Result LookUp(ExportContext& ctx, Record& record, OutputFile& out) {
    const db::Dialect& dialect = ctx.db().dialect();
    const db::Binds binds = {record[kTerminal], record[kReader], record[kDayNumber]};
    const std::size_t row = rowOfBatch_++;
    const LookupAnswer plan =
        row < plans_.size() && plans_[row].binds == binds
            ? plans_[row].answer
            : ReadAll(ctx, plan_, TagesPlanSql(dialect), {db::Text(kZoneCapacity)}, binds);
    if (!plan.status.ok()) return Fail(ctx, openPlanFailure_, plan.status);
    for (const db::Row& zoneRow : plan.rows) {
      // The zone is looked up whole; the record holds its first five characters.
      const std::string& zone = zoneRow[0].text;
      record[kTimeZone] = Cut(zone, kLayout[kTimeZone].width);
      const auto ahead = hoursOfZoneAhead_.find(zone);
      const LookupAnswer hours =
          ahead != hoursOfZoneAhead_.end()
              ? ahead->second
              : ReadAll(ctx, hoursQuery_, UhrZeitSql(dialect), {db::Text(4), db::Text(4)}, {zone});
      if (!hours.status.ok()) {
        return Fail(ctx, "Fehler in Fkt. SQLOpenS20PUhrZeit(). RC: %ld", hours.status);
      }
      for (const db::Row& hoursRow : hours.rows) {
        record[kOpenFrom] = hoursRow[0].text;
        record[kOpenTo] = hoursRow[1].text;
        if (!record[kOpenFrom].empty() && out.Write(record) != Result::kDone) {
          return Result::kFileFailed;
        }
      }
      if (hours.end.code() != db::kNoData) {
        return Fail(ctx, "Fehler in Fkt. SQLFetchS20PUhrZeit(). RC: %ld", hours.end);
      }
    }
    if (plan.end.code() != db::kNoData) {
      return Fail(ctx, "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: %ld", plan.end);
    }
    if (!plan.rows.empty()) return Result::kDone;
    return WriteBlank(record, out);
  }

  // Closes the nested queries from the innermost outwards.
  Result Fail(ExportContext& ctx, const char* format, const db::Status& status) {
    LogStatus(ctx, format, status);
    hoursQuery_.Close();
    plan_.Close();
    zones_.Close();
    return Result::kDbFailed;
  }

  static constexpr std::size_t kZoneCapacity = 30;

  const std::string* selection_;
  const char* openPlanFailure_;
  db::Query plan_;  // prepared at its first use in a writer call
  db::Query hoursQuery_;
  db::Query zones_;  // the zone cursor, opened at the first row
  bool zonesOpen_ = false;
  bool haveZone_ = false;
  db::Row zone_;
  // One control area's zones by terminal, reader and day, in cursor order.
  struct DayZones {
    std::vector<std::string> zones;
    bool exact = true;
  };
  std::map<std::tuple<std::string, std::string, long long>, DayZones> areaZones_;
  std::vector<std::string> dayZones_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> hoursOfZone_;
  bool allHoursTried_ = false;
  bool allHours_ = false;  // hoursOfZone_ holds every exact zone that has hours
  // The statements run ahead: the batch's day plans, in row order, and the
  // hours of the zones they name.
  LookupConnections* ahead_ = nullptr;
  int planAhead_ = -1;
  int hoursAhead_ = -1;
  std::vector<LookupRequest> sentPlans_;
  struct Plan {
    db::Binds binds;
    LookupAnswer answer;
  };
  std::vector<Plan> plans_;
  std::size_t rowOfBatch_ = 0;
  std::map<std::string, LookupAnswer> hoursOfZoneAhead_;
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& /*ctx*/, const std::string* selection) {
  return std::make_unique<ReaderDays>(selection);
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

std::string ZoneCursorSql(const db::Dialect& dialect, bool selective) {
  // The day plan finds a reader's zones in every control area it has rows
  // in: one control area's cursor takes those of every reader with a row in
  // the area.
  return "select distinct ZLSTRM Terminal ," + terminal::ReaderNumber(dialect) +
         " Leser ,BAKWTG TagNr ,ZBRZZZ Zeitzone ,CASE WHEN length(ZLSTRM)<255 and "
         "ZLSLES between 0 and 99 and BAKWTG between 0 and 9 THEN 1 ELSE 0 END Exact " +
         ReaderDaysFromWhere(dialect) + " and ZBRTTP=KALTTP" +
         (selective ? " and (ZLSTRM ,ZLSLES) in (select ZLSTRM ,ZLSLES  from QVSYSTEM.QVS401ZLS "
                      " where ZLSZKO=:b0)"
                    : "") +
         "  order by Terminal ,Leser ,TagNr ,Zeitzone";
}

std::string AllHoursSql(const db::Dialect& dialect) {
  return "select ZUZNUM ," + dialect.MinutesAsHhmm("ZUZVON") + " Offen_Von ," +
         dialect.MinutesAsHhmm("ZUZBIS") +
         " Offen_Bis  from QVSYSTEM.QVS402ZUZ  where ZUZNUM is not null  order by ZUZNUM "
         ",Offen_Von "
         ",Offen_Bis";
}

std::string ZoneHoursSql(const db::Dialect& dialect, std::size_t keys) {
  return "select ZUZNUM ," + dialect.MinutesAsHhmm("ZUZVON") + " Offen_Von ," +
         dialect.MinutesAsHhmm("ZUZBIS") + " Offen_Bis  from QVSYSTEM.QVS402ZUZ  where " +
         dialect.KeyList("ZUZNUM", keys) + "  order by ZUZNUM ,Offen_Von ,Offen_Bis";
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
