#include "files/master/idstamm.h"

#include <charconv>

#include "base/text.h"
#include "export/frame.h"
#include "export/row_lookups.h"

namespace sstkez::idstamm {
namespace {

constexpr FieldSpec kLayout[] = {
    {"badge number", 50},
    {"site", 8},
    {"valid-from", 8, FieldKind::kDate},
    {"valid-to", 8, FieldKind::kDate},
    {"personnel number", 8},
    {"name", 50},
    {"language", 5},
    {"authorisation class", 5},
    {"PIN", 32},
    {"awvcod", 5},
    {"group", 5},
    {"licence", 5},
    {"tenant number", 5},
    {"aswatp", 2},
    {"aswaan", 50},
    {"pnrmta", 2},
    {"pnrsal", 10},
    {"reserved", 5},
    {"status", 5},
    {"last change", 14, FieldKind::kTimestamp},
    {"changed by", 50},
    {"map flag", 1, FieldKind::kNumber},
    {"cost centre", 30},
    {"calendar", 3},
};

// The badge query's twenty columns in select order (the reserved field is
// never filled).
constexpr ColumnSpec kColumns[] = {
    TextColumn(kBadge),     TextColumn(kSite),    TextColumn(kValidFrom), TextColumn(kValidTo),
    TextColumn(kPersonnel), TextColumn(kName),    TextColumn(kLanguage),  TextColumn(kClass),
    TextColumn(kPin),       TextColumn(kAwvCode), TextColumn(kGroup),     TextColumn(kLicence),
    TextColumn(kTenant),    TextColumn(kAswAtp),  TextColumn(kAswAan),    TextColumn(kPnrMta),
    TextColumn(kPnrSal),    TextColumn(kStatus),  TextColumn(kChanged),   TextColumn(kChangedBy),
};

constexpr Bind kBinds[] = {Bind::kTenantNumber};
constexpr Bind kSelectiveBinds[] = {Bind::kTenantNumber, Bind::kSelection};

// The personnel number's column, the key of the per-person lookups.
constexpr std::size_t kPersonnelColumn = 4;

// The calendar column is read with room for 50 characters.
constexpr std::size_t kCalendarCapacity = 50;

// The joined map flag, a text, as the integer it reads as when it is written
// as the engine writes an integer (no sign but "-", no leading zero, no
// point); false otherwise, where the lookup's own statement must read it (a
// value error, a fraction).
bool ReadsAsInteger(db::Row& values) {
  db::Field& field = values[0];
  const std::string& text = field.text;
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (field.null || text.size() == digits || (text[digits] == '0' && text.size() > digits + 1)) {
    return false;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  field.integer = value;
  field.real = static_cast<double>(value);
  return true;
}

// Which cost-centre lookup runs for each badge.
enum class KstLookup { kNone, kKst, kKstKal };

KstLookup LookupFor(double productVersion, bool update) {
  if (productVersion >= 5.9) return KstLookup::kKstKal;
  if (productVersion >= 5.4 || update) return KstLookup::kKst;
  return KstLookup::kNone;
}

// The per-person lookups (export/row_lookups.h), prepared once per tenant
// (their statements name their tables without schema) and executed again
// for every badge, or answered faster as the dialect allows, for the full
// file also by its cursor where the dialect joins them.
class PersonLookups : public RowHandler {
  enum Lookup : std::size_t { kBsvMapLookup, kKstLookup };

 public:
  PersonLookups(KstLookup kind, bool update) : kind_(kind), update_(update) {}

  std::size_t BatchRows(ExportContext& /*ctx*/) override { return lookups_.BatchRows(); }

  // Everything is prepared before the badge cursor opens: on PostgreSQL a
  // statement that fails to prepare inside the cursor's read transaction
  // would end it.
  void BeforeCursor(ExportContext& ctx) override {
    const db::Dialect& dialect = ctx.db().dialect();
    // Errors of the map-flag lookup are ignored; a tolerant query keeps the
    // badge cursor usable after them.
    // The joined map flag is a text (JoinedCursorSql).
    std::vector<RowLookupSpec> specs = {{.sql = BsvMapSql(dialect),
                                         .columns = {db::Int()},
                                         .mode = db::Mode::kTolerant,
                                         .joinedColumns = {db::Text(0)},
                                         .joinedExact = ReadsAsInteger,
                                         .batchSql = BsvMapBatchSql(dialect)}};
    const db::Column costCentre = db::Text(kLayout[kCostCentre].width);
    const db::Column calendar = db::Text(kCalendarCapacity);
    if (kind_ == KstLookup::kKst) {
      specs.push_back(
          {.sql = KstSql(), .columns = {costCentre}, .batchSql = KstBatchSql(dialect, false)});
    } else if (kind_ == KstLookup::kKstKal) {
      specs.push_back({.sql = KstKalSql(),
                       .columns = {costCentre, calendar},
                       .batchSql = KstBatchSql(dialect, true)});
    }
    lookups_.Prepare(ctx, std::move(specs));
    // The full file may take the lookups' values from its cursor where all
    // lookups can run (the joined query names the same tables and columns).
    if (update_ || !lookups_.PrepareJoined(ctx)) lookups_.PrepareFaster(ctx, !update_);
  }

  bool JoinLookups(ExportContext& ctx, std::string& sql,
                   std::vector<db::Column>& columns) override {
    if (!lookups_.joined()) return false;
    sql = JoinedCursorSql(ctx.db().dialect(), ctx.current.schema, kind_ != KstLookup::kNone,
                          kind_ == KstLookup::kKstKal);
    lookups_.AddJoinedColumns(columns);
    return true;
  }

  // The rows' own statements answer instead (nothing faster is prepared).
  void UnjoinLookups(ExportContext& /*ctx*/) override { lookups_.Unjoin(); }

  Result OnBatch(ExportContext& /*ctx*/, std::span<const db::Row> rows) override {
    keys_.clear();
    for (const db::Row& row : rows) {
      const db::Field& pnr = row[kPersonnelColumn];
      keys_.push_back({pnr.null ? std::string(kLayout[kPersonnel].initial) : pnr.text});
    }
    // Looked up while the frame writes the batch before.
    lookups_.Send(keys_);
    return Result::kDone;
  }

  bool SendsBatches(ExportContext& /*ctx*/) override { return true; }

  void ReceiveBatch(ExportContext& /*ctx*/) override { lookups_.Receive(); }

  Result OnRow(ExportContext& ctx, const db::Row& row, Record& record, OutputFile& out) override {
    lookups_.NextRow(row);
    // The map flag tolerates what a lookup can find (no row, several rows, a
    // value error), not a connection that is gone: that fails the file, so
    // that the run reconnects and writes it again.
    const db::Status map = SQLReadBsvMap(record);
    if (map.IsConnectionLoss()) {
      LogStatus(ctx, "Fehler in Fkt. SQLReadBsvMap(). RC: %ld", map);
      return Result::kDbFailed;
    }
    if (kind_ != KstLookup::kNone) {
      const db::Status status = SQLReadKst(record);
      if (!status.ok() && status.code() != db::kNoData) {
        LogStatus(ctx,
                  update_                       ? "Fehler in Fkt. SQLReadKst(Kal)(). RC: %ld"
                  : kind_ == KstLookup::kKstKal ? "Fehler in Fkt. SQLReadKstKal(). RC: %ld"
                                                : "Fehler in Fkt. SQLReadKst(). RC: %ld",
                  status);
        return Result::kDbFailed;
      }
    }
    return out.Write(record);
  }

 private:
  // The map flag of the row's person; blank when the lookup finds no row,
  // several rows or fails. A value that needs more than one character stays
  // blank as well, so that the cost centre keeps its position.
  // Returns the lookup's status.
  db::Status SQLReadBsvMap(Record& record) {
    db::Row result;
    db::Status status = lookups_.Read(kBsvMapLookup, {record[kPersonnel]}, result);
    if (!status.ok()) return status;
    const long long value = result[0].integer;
    if (value >= 0 && value <= 9) record[kMapFlag] = std::to_string(value);
    return status;
  }

  // Cost centre (and calendar) of the row's person. Any status but 0 leaves
  // the fields as they are and is returned.
  db::Status SQLReadKst(Record& record) {
    db::Row result;
    db::Status status = lookups_.Read(kKstLookup, {record[kPersonnel]}, result);
    if (!status.ok()) return status;
    record[kCostCentre] = result[0].text;
    // The column may hold more than the record's three characters: the
    // calendar is cut like every other value longer than its field.
    if (kind_ == KstLookup::kKstKal)
      record[kCalendar] = Cut(result[1].text, kLayout[kCalendar].width);
    return db::kOk;
  }

  KstLookup kind_;
  bool update_;
  RowLookups lookups_;
  std::vector<db::Binds> keys_;
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& ctx, const std::string* selection) {
  const bool update = selection != nullptr;
  return std::make_unique<PersonLookups>(LookupFor(ctx.productVersion, update), update);
}

constexpr UpdateFile kUpdate = {
    .fileName = "idstamm_upd.imp",
    .writer = "Fill_IDSTAMM_Upd",
    .openingFormat = "Importdatei: %s fuellen  Ausweisnummer: %s",
    .openFailure = "Fehler in Fkt. SQLOpenIDS_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchIDS_Sel(). RC: %ld",
    .jobFailure = "Fehler in Fill_IDSTAMM_Upd(). RC: %ld",
    .selectionCapacity = 50,
};

}  // namespace

namespace {

// The badge query with `added` columns after its own and `joins` joined to
// the badge table. One badge of a download job is found by its number:
// without statistics SQLite may take the index on the tenant instead and
// read all its badges for each job row.
std::string BadgeSql(const db::Dialect& d, const std::string& schema, bool selective,
                     const std::string& added, const std::string& joins) {
  const std::string today = d.Today();
  const std::string tenant = selective ? d.Unindexed("aswmnd") : std::string("aswmnd");
  std::string sql =
      "select distinct aswnum ,awvsto ," + d.DateText("aswgvo", "yyyymmdd") + " ," +
      d.DateText("aswgbi", "yyyymmdd") +
      " ,aswpnr ,pnrnam ,pnrspr ,aswbkl ,aswpin ,awvcod ,aswgrp ,aswliz ,aswmnd ,aswatp ,aswaan "
      ",pnrmta ,pnrsal ,aswsta ," +
      d.DateText("aswdat", "yyyymmddhh24miss") + " ,aswerf " + added + " from qvsystem.qvs301asw " +
      joins + ",qvsystem.qvs113awv ," + schema +
      ".qvs300pnr where (((((aswnum=awvnum and aswpnr=pnrnum) and " + tenant + "=:b0) and " +
      d.Date("aswgvo") + "<=" + today + ") and (" + d.Date("aswgbi") + ">=" + today +
      " or aswgbi is null ))";
  if (selective) sql += " and awvnum=:b1";
  // Without an order the engines deliver the distinct rows in different
  // orders; the same data must give the same file on each of them.
  return sql + ")" + d.TieBreak(" order by aswnum");
}

}  // namespace

std::string CursorSql(const db::Dialect& d, const std::string& schema, bool selective) {
  return BadgeSql(d, schema, selective, "", "");
}

std::string JoinedCursorSql(const db::Dialect& d, const std::string& schema, bool costCentre,
                            bool calendar) {
  // The lookups' tables without schema, as their own statements name them;
  // the added columns depend on the personnel number only, so the rows stay
  // as distinct as they were.
  std::string added = ",aswpnr ,lbsv.bsvrows ,lbsv.bsvvalue ";
  std::string joins =
      "left join (select BsvPnr ,count(*) bsvrows ,min(coalesce (BSVMAP,0)) bsvvalue "
      "from Qvs310Bsv where ((" +
      d.Date("BsvGvo") + "<=" + d.TodaySysdate() + ") and (" + d.Date("BsvGbi") +
      ">=" + d.TodaySysdate() + " or BsvGbi is null )) group by BsvPnr) lbsv " +
      "on lbsv.BsvPnr=aswpnr ";
  if (costCentre) {
    added += ",lkst.kstrows ,lkst.kstvalue ";
    if (calendar) added += ",lkst.kalvalue ";
    joins +=
        std::string("left join (select PstPnrNum ,count(*) kstrows ,min(PstZuoKst) kstvalue ") +
        (calendar ? ",min(PstBsvKal) kalvalue " : "") +
        "from PERSONALSTAMM group by PstPnrNum) lkst on lkst.PstPnrNum=aswpnr ";
  }
  return BadgeSql(d, schema, false, added, joins);
}

std::string BsvMapSql(const db::Dialect& d) {
  return "select  coalesce (BSVMAP,0)  from Qvs310Bsv where ((BsvPnr=:b2 and " + d.Date("BsvGvo") +
         "<=" + d.TodaySysdate() + ") and (" + d.Date("BsvGbi") + ">=" + d.TodaySysdate() +
         " or BsvGbi is null ))";
}

std::string BsvMapBatchSql(const db::Dialect& d) {
  return "select BsvPnr ,coalesce (BSVMAP,0)  from Qvs310Bsv where ((" +
         d.KeyList("BsvPnr", kBatchKeys) + " and " + d.Date("BsvGvo") + "<=" + d.TodaySysdate() +
         ") and (" + d.Date("BsvGbi") + ">=" + d.TodaySysdate() + " or BsvGbi is null ))";
}

std::string KstBatchSql(const db::Dialect& d, bool calendar) {
  return std::string("select PstPnrNum ,PstZuoKst ") + (calendar ? ",PstBsvKal " : "") +
         " from PERSONALSTAMM where " + d.KeyList("PstPnrNum", kBatchKeys);
}

std::string KstSql() { return "select PstZuoKst  from PERSONALSTAMM where PstPnrNum=:b2"; }

std::string KstKalSql() {
  return "select PstZuoKst ,PstBsvKal  from PERSONALSTAMM where PstPnrNum=:b4";
}

const FileType kFileType = {
    .code = "IDN",
    .usage = "IDN  f. Datei IDStamm",
    .writer = "Fill_IDStamm",
    .tenantLoop = true,
    .openFailure = "Fehler in Fkt. SQLOpenIDS(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchIDS(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql,
               .columns = kColumns,
               .binds = kBinds,
               .selectiveBinds = kSelectiveBinds},
    .handler = MakeHandler,
    .update = &kUpdate,
};

}  // namespace sstkez::idstamm
