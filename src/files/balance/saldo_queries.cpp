/*
 * Looks up the balance figures of each person and puts them into SaldoValues and the output
 * record. PrepareSaldoStatements comes first and pairs a statement for one person with a batch
 * statement for many. For each batch of badges SendSaldoBatch and ReceiveSaldoBatch follow, then
 * NextSaldoRow once per badge before the SQLRead functions take that person's rows. All of them
 * share the lookups held in SaldoStatements. Both statements of a pair have to select the same
 * values in the same order, because the SQLRead functions address columns by position.
 */
#include "files/balance/saldo_queries.h"

#include <cstdint>
#include <limits>

namespace sstkez {
namespace {

std::string Table(const std::string& schema, const char* name) { return schema + "." + name; }

// Fetches the first row of `lookup` for `pnr`; further rows are ignored.
// Returns the status of the fetch, or of the preparation or opening when
// those failed.
db::Status ReadFirstRow(SaldoStatements& statements, SaldoStatements::Lookup lookup,
                        const std::string& pnr, db::Row& row) {
  // One key is enough even for statements with :b0 and :b1, since their specification carries a
  // key repeat of 2.
  return statements.lookups.Read(lookup, {pnr}, row);
}

// A null column leaves the member at the value it had, so nulls never overwrite an earlier figure.
void TakeDouble(const db::Field& field, double& member) {
  if (!field.null) member = field.real;
}

// False when the value does not fit a signed 32-bit member.
bool TakeInt32(const db::Field& field, std::int32_t& member) {
  // Null is not an error: the member keeps its value and the caller goes on.
  if (field.null) return true;
  // Tested before the cast, which would otherwise change the number: 2147483647 is accepted,
  // 2147483648 is refused.
  if (field.integer < std::numeric_limits<std::int32_t>::min() ||
      field.integer > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  member = static_cast<std::int32_t>(field.integer);
  return true;
}

}  // namespace

// The third column is computed by the database. COALESCE is applied to each part because one null
// would make the whole sum null: urvgur 30, urvvjr 5 and a null urvvtg give 30 - 5 + 0 = 25.
std::string UrlaubsvortraegeSql(const db::Dialect& dialect, const std::string& schema) {
  return "select COALESCE(urvvjr,0) ,COALESCE(urvgur,0) ,"
         "COALESCE(urvgur,0)-COALESCE(urvvjr,0)+COALESCE(urvvtg,0)  from " +
         Table(schema, "qvs332urv") +
         "  where urvpnr=:b0 and urvjhr=" + dialect.DateText(dialect.Today(), "yyyy");
}

// Takes the row with the latest date before the current time. The personnel number appears twice,
// as :b0 outside and :b1 in the subselect, so the specification has to repeat the key.
std::string UrlaubstageSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string date = dialect.Date("utgdtm");
  return "select utggut ,utgvtg ,utgrtg  from " + Table(schema, "qvs332utg") +
         "  where utgpnr=:b0 and " + date + "=(select max(" + date + ")  from " +
         Table(schema, "qvs332utg") + "  where utgpnr=:b1 and " + date + "<" + dialect.Now() + ")";
}

// Matches yesterday exactly; with no row for that day the lookup finds nothing and does not fall
// back to an older one.
std::string SchichtfreizeitTagSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfzans ,sfzgen ,sfzrst ,sfzvpl ,sfzant  from " + Table(schema, "qvs332sfz") +
         "  where " + dialect.Date("sfzdtm") + "=" + dialect.AddDays(dialect.Today(), -1) +
         " and sfzpnr=:b0";
}

// Uses the year of yesterday, in step with the daily statement: on 1 January both still read the
// old year.
std::string SchichtfreizeitJahrSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfvvtg  from " + Table(schema, "qvs332sfv") + "  where sfvpnr=:b0 and sfvjhr=" +
         dialect.DateText(dialect.AddDays(dialect.Now(), -1), "yyyy");
}

// The condition tgbztr=1 stands in both selects. Without it in the subselect, the latest date
// could belong to a row the outer select rejects, and no row would come back.
std::string SaldenwerteSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string date = dialect.Date("tgbdtm");
  std::string sql = "select " + dialect.DateText("tgbdtm", "yyyymmdd");
  for (int n = 1; n <= 7; ++n) {
    // For n = 1 this adds " ,tgbsa1+tgbvt1". If either part is null the sum is null, and TakeInt32
    // then keeps the earlier balance.
    sql += " ,tgbsa" + std::to_string(n) + "+tgbvt" + std::to_string(n);
  }
  return sql + "  from " + Table(schema, "qvs320tgb") + "  where tgbztr=1 and tgbpnr=:b0 and " +
         date + "=(select max(" + date + ")  from " + Table(schema, "qvs320tgb") +
         "  where tgbpnr=:b1 and tgbztr=1 and " + date + "<" + dialect.Today() + ")";
}

std::string AmpelkontoSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string date = dialect.Date("TagTag");
  return "select TagAkp  from " + Table(schema, "Qvs327Tag") + "  where TagPnr=:b0 and " + date +
         "=(select max(" + date + ")  from " + Table(schema, "Qvs327Tag") +
         "  where TagPnr=:b1 and " + date + "<" + dialect.Today() + ")";
}

// Batch statements also select the personnel number, since one result holds rows of many persons.
// The column lists in PrepareSaldoStatements leave this key out, so row[0] is still the first
// value.
std::string UrlaubsvortraegeBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return "select urvpnr ,COALESCE(urvvjr,0) ,COALESCE(urvgur,0) ,"
         "COALESCE(urvgur,0)-COALESCE(urvvjr,0)+COALESCE(urvvtg,0)  from " +
         Table(schema, "qvs332urv") + "  where " + dialect.KeyList("urvpnr", kBatchKeys) +
         " and urvjhr=" + dialect.DateText(dialect.Today(), "yyyy");
}

// Columns, date column and upper limit repeat those of UrlaubstageSql and have to change together
// with them.
std::string UrlaubstageBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return dialect.LatestPerKey("utggut ,utgvtg ,utgrtg", Table(schema, "qvs332utg"), "utgpnr",
                              "utgdtm", dialect.Now(), "", kBatchKeys);
}

std::string SchichtfreizeitTagBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfzpnr ,sfzans ,sfzgen ,sfzrst ,sfzvpl ,sfzant  from " +
         Table(schema, "qvs332sfz") + "  where " +
         dialect.DateOn("sfzdtm", dialect.AddDays(dialect.Today(), -1)) + " and " +
         dialect.KeyList("sfzpnr", kBatchKeys);
}

// The year has to be derived from yesterday here too, or batch and single lookup would differ on 1
// January.
std::string SchichtfreizeitJahrBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfvpnr ,sfvvtg  from " + Table(schema, "qvs332sfv") + "  where " +
         dialect.KeyList("sfvpnr", kBatchKeys) +
         " and sfvjhr=" + dialect.DateText(dialect.AddDays(dialect.Now(), -1), "yyyy");
}

// The tgbztr=1 condition is passed as an argument, and the column list is built exactly as in
// SaldenwerteSql: the date first, then the seven sums.
std::string SaldenwerteBatchSql(const db::Dialect& dialect, const std::string& schema) {
  std::string columns = dialect.DateText("tgbdtm", "yyyymmdd");
  for (int n = 1; n <= 7; ++n) {
    columns += " ,tgbsa" + std::to_string(n) + "+tgbvt" + std::to_string(n);
  }
  return dialect.LatestPerKey(columns, Table(schema, "qvs320tgb"), "tgbpnr", "tgbdtm",
                              dialect.Today(), "tgbztr=1", kBatchKeys);
}

std::string AmpelkontoBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return dialect.LatestPerKey("TagAkp", Table(schema, "Qvs327Tag"), "TagPnr", "TagTag",
                              dialect.Today(), "", kBatchKeys);
}

// Makes one key per badge row, in row order and with repeats, because NextSaldoRow is called once
// for every badge, also when a person holds several.
void SendSaldoBatch(SaldoStatements& statements, std::span<const std::string> pnrs) {
  std::vector<db::Binds> keys;
  keys.reserve(pnrs.size());
  for (const std::string& pnr : pnrs) keys.push_back({pnr});
  statements.lookups.Send(keys);
}

void ReceiveSaldoBatch(SaldoStatements& statements) { statements.lookups.Receive(); }

void NextSaldoRow(SaldoStatements& statements) { statements.lookups.NextRow(); }

void PrepareSaldoStatements(ExportContext& ctx, SaldoStatements& statements) {
  const db::Dialect& dialect = ctx.db().dialect();
  const std::string& schema = ctx.current.schema;
  // pnrBinds is the number of personnel number placeholders in the single statement: 2 where a
  // subselect looks for the latest date, otherwise 1.
  const auto spec = [](std::string sql, std::vector<db::Column> columns, int pnrBinds,
                       std::string batchSql) {
    return RowLookupSpec{.sql = std::move(sql),
                         .columns = std::move(columns),
                         .keyRepeat = pnrBinds,
                         .read = LookupRead::kFirst,
                         .batchSql = std::move(batchSql)};
  };
  const std::vector<db::Column> three = {db::Double(), db::Double(), db::Double()};
  // Eight characters hold the date as yyyymmdd. The seven integers after it become row[1] to
  // row[7].
  std::vector<db::Column> balance = {db::Text(8)};
  for (int n = 1; n <= 7; ++n) balance.push_back(db::Int());
  // In the order of SaldoStatements::Lookup.
  statements.lookups.Prepare(
      ctx,
      {spec(UrlaubsvortraegeSql(dialect, schema), three, 1,
            UrlaubsvortraegeBatchSql(dialect, schema)),
       spec(UrlaubstageSql(dialect, schema), three, 2, UrlaubstageBatchSql(dialect, schema)),
       spec(SchichtfreizeitTagSql(dialect, schema),
            {db::Double(), db::Double(), db::Double(), db::Double(), db::Double()}, 1,
            SchichtfreizeitTagBatchSql(dialect, schema)),
       spec(SchichtfreizeitJahrSql(dialect, schema), {db::Double()}, 1,
            SchichtfreizeitJahrBatchSql(dialect, schema)),
       spec(SaldenwerteSql(dialect, schema), balance, 2, SaldenwerteBatchSql(dialect, schema)),
       spec(AmpelkontoSql(dialect, schema), {db::Int()}, 2, AmpelkontoBatchSql(dialect, schema))});
  // Every person's statements, also the yearly shift free time, which is read
  // only where the daily row is found, run ahead where they run ahead.
  statements.lookups.PrepareFaster(ctx, true);
}

// Returns before touching record or values when there is no row, so both stay as they were. The
// caller accepts db::kNoData and runs the next query.
db::Status SQLReadUrlaubsvortraege(SaldoStatements& statements, const std::string& pnr,
                                   SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, SaldoStatements::kUrlaubsvortraege, pnr, row);
  if (status != db::kOk) return status;
  // The copy starts from the current values, so null columns keep their earlier figures when the
  // fields are set.
  SaldoValues working = values;
  TakeDouble(row[0], working.UVJ);
  TakeDouble(row[1], working.UAN);
  TakeDouble(row[2], working.ULJ);
  SetCarryOverFields(record, working);
  values = working;
  return db::kOk;
}

db::Status SQLReadUrlaubstage(SaldoStatements& statements, const std::string& pnr,
                              SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, SaldoStatements::kUrlaubstage, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  // Follows the column order of the select: utggut, utgvtg, utgrtg.
  TakeDouble(row[0], working.UGE);
  TakeDouble(row[1], working.UVP);
  TakeDouble(row[2], working.URS);
  SetHolidayDayFields(record, working);
  values = working;
  return db::kOk;
}

// Sets no record field itself; GetFlexValue picks these figures up when a flexible column names
// their codes.
db::Status SQLReadSchichtfreizeit(SaldoStatements& statements, const std::string& pnr,
                                  SaldoRecord& /*record*/, SaldoValues& values) {
  db::Row row;
  db::Status status = ReadFirstRow(statements, SaldoStatements::kSchichtfreizeitTag, pnr, row);
  if (status != db::kOk) return status;
  TakeDouble(row[0], values.SAN);
  TakeDouble(row[1], values.SGE);
  // The select delivers sfzrst before sfzvpl, so SRS is taken before SVP.
  TakeDouble(row[2], values.SRS);
  TakeDouble(row[3], values.SVP);
  TakeDouble(row[4], values.SAT);

  // Reached only when the daily row exists. If the yearly row is absent, the daily figures already
  // stored in values remain.
  status = ReadFirstRow(statements, SaldoStatements::kSchichtfreizeitJahr, pnr, row);
  if (status != db::kOk) return status;
  TakeDouble(row[0], values.SVJ);
  return db::kOk;
}

db::Status SQLReadSaldenwerte(SaldoStatements& statements, const std::string& pnr,
                              SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, SaldoStatements::kSaldenwerte, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  if (!row[0].null) working.BalanceDate = row[0].text;
  // row[0] is the date, so the balances are shifted by one: row[1] goes to DayBalance[0], which
  // GetFlexValue returns for "SA1".
  for (std::size_t n = 0; n < working.DayBalance.size(); ++n) {
    // Leaves before values is assigned, so a balance out of range discards the whole row,
    // including the date and the balances already taken.
    if (!TakeInt32(row[n + 1], working.DayBalance[n])) return db::kInvalidNumber;
  }
  SetDayBalanceFields(record, working);
  values = working;
  return db::kOk;
}

db::Status SQLReadAmpelkonto(SaldoStatements& statements, const std::string& pnr,
                             SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, SaldoStatements::kAmpelkonto, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  // A null still counts as success, and the field is then set from the earlier TagAkp. A number
  // out of range leaves record and values unchanged.
  if (!TakeInt32(row[0], working.TagAkp)) return db::kInvalidNumber;
  SetAkpField(record, working);
  values = working;
  return db::kOk;
}

}  // namespace sstkez
