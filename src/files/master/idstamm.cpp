#include "files/master/idstamm.h"

#include <utility>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"

namespace sstkez {

namespace {

constexpr std::size_t kCalendarWidth = 3;

// Which cost-centre lookup runs for each badge.
enum class KstLookup { kNone, kKst, kKstKal };

KstLookup FullFileLookup(double productVersion) {
  if (productVersion >= 5.9) return KstLookup::kKstKal;
  if (productVersion >= 5.4) return KstLookup::kKst;
  return KstLookup::kNone;
}

// The update file carries the cost centre also below 5.4.
KstLookup UpdateFileLookup(double productVersion) {
  return productVersion >= 5.9 ? KstLookup::kKstKal : KstLookup::kKst;
}

// What differs between the full and the update writer.
struct BadgeSelection {
  bool byBadge = false;
  std::string badge;
  KstLookup lookup = KstLookup::kNone;
  const char* openName = "SQLOpenIDS";
  const char* fetchName = "SQLFetchIDS";
  bool oneLookupMessage = false;  // "SQLReadKst(Kal)" for both lookups
};

// Per-person lookups, prepared once per tenant (the statements name their
// tables without schema) and executed again for every badge.
struct PersonLookups {
  db::Query bsvMap;
  db::Status bsvMapPrepared = db::kOk;
  db::Query kst;
  db::Status kstPrepared = db::kOk;
  KstLookup kind = KstLookup::kNone;
};

// Both are prepared before the badge cursor opens: on PostgreSQL a statement
// that fails to prepare inside the cursor's read transaction would end it.
void PrepareLookups(ExportContext& ctx, KstLookup kind, PersonLookups& lookups) {
  lookups.kind = kind;
  // Errors of the map-flag lookup are ignored; a tolerant query keeps the
  // badge cursor usable after them.
  lookups.bsvMapPrepared = ctx.db().Prepare(BsvMapSql(ctx.db().dialect()), {db::Int()},
                                            {std::string()}, db::Mode::kTolerant, lookups.bsvMap);
  if (kind == KstLookup::kKst) {
    lookups.kstPrepared =
        ctx.db().Prepare(KstSql(), {db::Text(30)}, {std::string()}, db::Mode::kSmall, lookups.kst);
  } else if (kind == KstLookup::kKstKal) {
    lookups.kstPrepared = ctx.db().Prepare(KstKalSql(), {db::Text(30), db::Text(50)},
                                           {std::string()}, db::Mode::kSmall, lookups.kst);
  }
}

// The map flag of the row's person; blank when the lookup finds no row,
// several rows or fails. A value that needs more than one character stays
// blank as well, so that the cost centre keeps its position.
void SQLReadBsvMap(PersonLookups& lookups, BadgeRow& row) {
  if (lookups.bsvMapPrepared != db::kOk) return;
  db::Row result;
  if (lookups.bsvMap.ReadOne({row.personnel}, result) != db::kOk) return;
  const long long value = result[0].integer;
  if (value >= 0 && value <= 9) row.mapFlag = std::to_string(value);
}

// Cost centre (and calendar) of the row's person. Any status but 0 leaves
// the fields as they are and is returned.
db::Status SQLReadKst(PersonLookups& lookups, BadgeRow& row) {
  if (lookups.kstPrepared != db::kOk) return lookups.kstPrepared;
  db::Row result;
  const db::Status status = lookups.kst.ReadOne({row.personnel}, result);
  if (status != db::kOk) return status;
  row.costCentre = result[0].text;
  // The column may hold more than the record's three characters: the
  // calendar is cut like every other value longer than its field.
  if (lookups.kind == KstLookup::kKstKal) row.calendar = Cut(result[1].text, kCalendarWidth);
  return db::kOk;
}

db::Status SQLOpenIDS(ExportContext& ctx, const BadgeSelection& selection, db::Query& cursor) {
  if (!db::IsPlainIdentifier(ctx.current.schema)) return db::kInvalidSchemaName;
  db::Binds binds = {ctx.current.number};
  if (selection.byBadge) binds.emplace_back(Cut(selection.badge, 50));
  std::vector<db::BindValue> bindTypes(binds.size(), std::string());
  const db::Status status =
      ctx.db().Prepare(BadgeQuerySql(ctx.db().dialect(), ctx.current.schema, selection.byBadge),
                       {db::Text(50), db::Text(8),  db::Text(8), db::Text(8),  db::Text(8),
                        db::Text(50), db::Text(5),  db::Text(5), db::Text(32), db::Text(5),
                        db::Text(5),  db::Text(5),  db::Text(5), db::Text(2),  db::Text(50),
                        db::Text(2),  db::Text(10), db::Text(5), db::Text(14), db::Text(50)},
                       std::move(bindTypes), db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open(binds);
}

// 0 a row (map flag looked up), 1403 no more rows (also for -1002), else
// the error status.
db::Status SQLFetchIDS(db::Query& cursor, PersonLookups& lookups, BadgeRow& row) {
  row = BadgeRow{};
  db::Row f;
  const db::Status status = cursor.Fetch(f);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.badge = f[0].text;
  row.site = f[1].text;
  row.validFrom = f[2].text;
  row.validTo = f[3].text;
  row.personnel = f[4].text;
  row.name = f[5].text;
  row.language = f[6].text;
  row.bklClass = f[7].text;
  row.pin = f[8].text;
  row.awvCode = f[9].text;
  row.group = f[10].text;
  row.licence = f[11].text;
  row.tenant = f[12].text;
  row.aswAtp = f[13].text;
  row.aswAan = f[14].text;
  row.pnrMta = f[15].text;
  row.pnrSal = f[16].text;
  row.status = f[17].text;
  row.changed = f[18].text;
  row.changedBy = f[19].text;
  SQLReadBsvMap(lookups, row);
  return db::kOk;
}

// The badges of the current tenant (of one badge number when selected).
Outcome WriteBadges(ExportContext& ctx, OutputFile& out, const BadgeSelection& selection) {
  PersonLookups lookups;
  PrepareLookups(ctx, selection.lookup, lookups);
  db::Query cursor;
  db::Status status = SQLOpenIDS(ctx, selection, cursor);
  if (status != db::kOk) {
    ctx.LogDb(Format("Fehler in Fkt. %s(). RC: %ld", selection.openName, status.code()), status);
    return Outcome::kOpenFailed;
  }
  Outcome outcome = Outcome::kDone;
  BadgeRow row;
  for (;;) {
    status = SQLFetchIDS(cursor, lookups, row);
    if (status == db::kNoData) break;
    if (status != db::kOk) {
      ctx.LogDb(Format("Fehler in Fkt. %s(). RC: %ld", selection.fetchName, status.code()), status);
      outcome = Outcome::kFailed;
      break;
    }
    if (selection.lookup != KstLookup::kNone) {
      status = SQLReadKst(lookups, row);
      if (status != db::kOk && status != db::kNoData) {
        const char* name = selection.oneLookupMessage               ? "SQLReadKst(Kal)"
                           : selection.lookup == KstLookup::kKstKal ? "SQLReadKstKal"
                                                                    : "SQLReadKst";
        ctx.LogDb(Format("Fehler in Fkt. %s(). RC: %ld", name, status.code()), status);
        outcome = Outcome::kFailed;
        break;
      }
    }
    if (!out.WriteLine(BadgeRecord(row))) {
      outcome = Outcome::kWriteFailed;
      break;
    }
  }
  cursor.Close();
  return outcome;
}

}  // namespace

std::string BadgeRecord(const BadgeRow& row) {
  return FormatRecord(
      {{row.badge, 50},     {row.site, 8},     {row.validFrom, 8},   {row.validTo, 8},
       {row.personnel, 8},  {row.name, 50},    {row.language, 5},    {row.bklClass, 5},
       {row.pin, 32},       {row.awvCode, 5},  {row.group, 5},       {row.licence, 5},
       {row.tenant, 5},     {row.aswAtp, 2},   {row.aswAan, 50},     {row.pnrMta, 2},
       {row.pnrSal, 10},    {row.reserved, 5}, {row.status, 5},      {row.changed, 14},
       {row.changedBy, 50}, {row.mapFlag, 1},  {row.costCentre, 30}, {row.calendar, 3}});
}

std::string BadgeQuerySql(const db::Dialect& d, const std::string& schema, bool byBadge) {
  const std::string today = d.Today();
  std::string sql =
      "select distinct aswnum ,awvsto ," + d.DateText("aswgvo", "yyyymmdd") + " ," +
      d.DateText("aswgbi", "yyyymmdd") +
      " ,aswpnr ,pnrnam ,pnrspr ,aswbkl ,aswpin ,awvcod ,aswgrp ,aswliz ,aswmnd ,aswatp ,aswaan "
      ",pnrmta ,pnrsal ,aswsta ," +
      d.DateText("aswdat", "yyyymmddhh24miss") + " ,aswerf  from qvsystem.qvs301asw ," +
      "qvsystem.qvs113awv ," + schema + ".qvs300pnr where (((((aswnum=awvnum and aswpnr=pnrnum) " +
      "and aswmnd=:b0) and " + d.Date("aswgvo") + "<=" + today + ") and (" + d.Date("aswgbi") +
      ">=" + today + " or aswgbi is null ))";
  if (byBadge) sql += " and awvnum=:b1";
  sql += ")";
  // Without an order the engines deliver the distinct rows in different
  // orders; the same data must give the same file on each of them.
  if (d.engine() != db::Engine::kOracle) sql += " order by aswnum";
  return sql;
}

std::string BsvMapSql(const db::Dialect& d) {
  if (d.engine() == db::Engine::kOracle) {
    return "select  coalesce (BSVMAP,0)  from Qvs310Bsv where ((BsvPnr=:b2 and "
           "BsvGvo<=trunc(SYSDATE)) and (BsvGbi>=trunc(SYSDATE) or BsvGbi is null ))";
  }
  return "select  coalesce (BSVMAP,0)  from Qvs310Bsv where ((BsvPnr=:b2 and " + d.Date("BsvGvo") +
         "<=" + d.Today() + ") and (" + d.Date("BsvGbi") + ">=" + d.Today() +
         " or BsvGbi is null ))";
}

std::string KstSql() { return "select PstZuoKst  from PERSONALSTAMM where PstPnrNum=:b2"; }

std::string KstKalSql() {
  return "select PstZuoKst ,PstBsvKal  from PERSONALSTAMM where PstPnrNum=:b4";
}

int Fill_IDStamm(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  BadgeSelection selection;
  selection.lookup = FullFileLookup(ctx.productVersion);
  return RunTenantFile(ctx, spec,
                       [&](OutputFile& out) { return WriteBadges(ctx, out, selection); });
}

int Fill_IDSTAMM_Upd(ExportContext& ctx, const std::string& badgeNumber) {
  FileSpec spec;
  spec.path = UpdatePath(ctx, "idstamm_upd.imp");
  spec.firstWrite = &ctx.firstWrite.idstamm;
  spec.openingLine =
      Format("Importdatei: %s fuellen  Ausweisnummer: %s", spec.path.c_str(), badgeNumber.c_str());
  BadgeSelection selection;
  selection.byBadge = true;
  selection.badge = badgeNumber;
  selection.lookup = UpdateFileLookup(ctx.productVersion);
  selection.openName = "SQLOpenIDS_Sel";
  selection.fetchName = "SQLFetchIDS_Sel";
  selection.oneLookupMessage = true;
  return RunFile(ctx, spec, [&](OutputFile& out) { return WriteBadges(ctx, out, selection); });
}

}  // namespace sstkez
