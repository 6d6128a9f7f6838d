#include "files/balance/saldo_queries.h"

#include <array>
#include <cstdint>
#include <limits>

#include "export/frame.h"

namespace sstkez {
namespace {

std::string Table(const std::string& schema, const char* name) { return schema + "." + name; }

// Prepares `statement`, and, where the statements run ahead, adds it to the
// lookup connections as the next of a person's requests.
void PrepareOne(ExportContext& ctx, const std::string& sql, std::vector<db::Column> columns,
                int pnrBinds, SaldoStatement& statement, SaldoStatements& statements) {
  statement.pnrBinds = pnrBinds;
  std::vector<db::BindValue> bindTypes(static_cast<std::size_t>(pnrBinds), std::string());
  statement.prepared = ctx.db().Prepare(sql, columns, bindTypes, db::Mode::kSmall, statement.query);
  if (statements.ahead != nullptr && statement.prepared == db::kOk) {
    statement.ahead =
        statements.ahead->Add(ctx.current.schema, sql, std::move(columns), std::move(bindTypes),
                              db::Mode::kSmall, LookupRead::kFirst);
    statement.request = statements.requestsPerRow++;
  }
}

// Executes `statement` for `pnr` and fetches its first row; further rows are
// ignored. Returns the status of the fetch, or of the preparation or opening
// when those failed.
db::Status ReadFirstRow(const SaldoStatements& statements, SaldoStatement& statement,
                        const std::string& pnr, db::Row& row) {
  if (statement.prepared != db::kOk) return statement.prepared;
  const db::Binds binds(static_cast<std::size_t>(statement.pnrBinds), pnr);
  if (statements.ahead != nullptr && statement.ahead >= 0) {
    const LookupAnswer* answer = statements.ahead->Answer(
        statements.firstRequest + statement.request, statement.ahead, binds);
    if (answer != nullptr) {
      row = answer->row;
      return answer->status;
    }
  }
  return statement.batch.ReadOr(pnr, row, [&] {
    db::Status status = statement.query.Open(binds);
    if (status != db::kOk) return status;
    status = statement.query.Fetch(row);
    statement.query.Close();
    return status;
  });
}

void TakeDouble(const db::Field& field, double& member) {
  if (!field.null) member = field.real;
}

// False when the value does not fit a signed 32-bit member.
bool TakeInt32(const db::Field& field, std::int32_t& member) {
  if (field.null) return true;
  if (field.integer < std::numeric_limits<std::int32_t>::min() ||
      field.integer > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  member = static_cast<std::int32_t>(field.integer);
  return true;
}

}  // namespace

std::string UrlaubsvortraegeSql(const db::Dialect& dialect, const std::string& schema) {
  return "select COALESCE(urvvjr,0) ,COALESCE(urvgur,0) ,"
         "COALESCE(urvgur,0)-COALESCE(urvvjr,0)+COALESCE(urvvtg,0)  from " +
         Table(schema, "qvs332urv") +
         "  where urvpnr=:b0 and urvjhr=" + dialect.DateText(dialect.Today(), "yyyy");
}

std::string UrlaubstageSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string date = dialect.Date("utgdtm");
  return "select utggut ,utgvtg ,utgrtg  from " + Table(schema, "qvs332utg") +
         "  where utgpnr=:b0 and " + date + "=(select max(" + date + ")  from " +
         Table(schema, "qvs332utg") + "  where utgpnr=:b1 and " + date + "<" + dialect.Now() + ")";
}

std::string SchichtfreizeitTagSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfzans ,sfzgen ,sfzrst ,sfzvpl ,sfzant  from " + Table(schema, "qvs332sfz") +
         "  where " + dialect.Date("sfzdtm") + "=" + dialect.AddDays(dialect.Today(), -1) +
         " and sfzpnr=:b0";
}

std::string SchichtfreizeitJahrSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfvvtg  from " + Table(schema, "qvs332sfv") + "  where sfvpnr=:b0 and sfvjhr=" +
         dialect.DateText(dialect.AddDays(dialect.Now(), -1), "yyyy");
}

std::string SaldenwerteSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string date = dialect.Date("tgbdtm");
  std::string sql = "select " + dialect.DateText("tgbdtm", "yyyymmdd");
  for (int n = 1; n <= 7; ++n) {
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

std::string UrlaubsvortraegeBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return "select urvpnr ,COALESCE(urvvjr,0) ,COALESCE(urvgur,0) ,"
         "COALESCE(urvgur,0)-COALESCE(urvvjr,0)+COALESCE(urvvtg,0)  from " +
         Table(schema, "qvs332urv") + "  where " + dialect.KeyList("urvpnr", kBatchKeys) +
         " and urvjhr=" + dialect.DateText(dialect.Today(), "yyyy");
}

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

std::string SchichtfreizeitJahrBatchSql(const db::Dialect& dialect, const std::string& schema) {
  return "select sfvpnr ,sfvvtg  from " + Table(schema, "qvs332sfv") + "  where " +
         dialect.KeyList("sfvpnr", kBatchKeys) +
         " and sfvjhr=" + dialect.DateText(dialect.AddDays(dialect.Now(), -1), "yyyy");
}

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

namespace {

std::array<SaldoStatement*, 6> Batched(SaldoStatements& statements) {
  return {&statements.urlaubsvortraege,    &statements.urlaubstage, &statements.schichtfreizeitTag,
          &statements.schichtfreizeitJahr, &statements.saldenwerte, &statements.ampelkonto};
}

}  // namespace

void SendSaldoBatch(SaldoStatements& statements, std::span<const std::string> pnrs) {
  if (statements.ahead != nullptr) {
    // Every statement of every person, also the yearly shift free time,
    // which is read only where the daily row is found.
    std::vector<LookupRequest> requests;
    requests.reserve(pnrs.size() * statements.requestsPerRow);
    for (const std::string& pnr : pnrs) {
      for (const SaldoStatement* statement : Batched(statements)) {
        if (statement->ahead < 0) continue;
        requests.push_back(
            {statement->ahead, db::Binds(static_cast<std::size_t>(statement->pnrBinds), pnr)});
      }
    }
    statements.ahead->Send(std::move(requests));
    return;
  }
  for (SaldoStatement* statement : Batched(statements)) statement->batch.Send(pnrs);
}

void ReceiveSaldoBatch(SaldoStatements& statements) {
  if (statements.ahead != nullptr) {
    statements.ahead->Receive();
    statements.rowOfBatch = 0;
    return;
  }
  for (SaldoStatement* statement : Batched(statements)) statement->batch.Receive();
}

void NextSaldoRow(SaldoStatements& statements) {
  statements.firstRequest = statements.rowOfBatch++ * statements.requestsPerRow;
}

void PrepareSaldoStatements(ExportContext& ctx, SaldoStatements& statements) {
  const db::Dialect& dialect = ctx.db().dialect();
  const std::string& schema = ctx.current.schema;
  // Where the dialect sends every person's statements, they run ahead on the
  // lookup connections, if there are any.
  if (!dialect.BatchesLookups()) statements.ahead = LookupAheadConnections(ctx);
  PrepareOne(ctx, UrlaubsvortraegeSql(dialect, schema), {db::Double(), db::Double(), db::Double()},
             1, statements.urlaubsvortraege, statements);
  PrepareOne(ctx, UrlaubstageSql(dialect, schema), {db::Double(), db::Double(), db::Double()}, 2,
             statements.urlaubstage, statements);
  PrepareOne(ctx, SchichtfreizeitTagSql(dialect, schema),
             {db::Double(), db::Double(), db::Double(), db::Double(), db::Double()}, 1,
             statements.schichtfreizeitTag, statements);
  PrepareOne(ctx, SchichtfreizeitJahrSql(dialect, schema), {db::Double()}, 1,
             statements.schichtfreizeitJahr, statements);
  std::vector<db::Column> balanceColumns = {db::Text(8)};
  for (int n = 1; n <= 7; ++n) balanceColumns.push_back(db::Int());
  PrepareOne(ctx, SaldenwerteSql(dialect, schema), std::move(balanceColumns), 2,
             statements.saldenwerte, statements);
  PrepareOne(ctx, AmpelkontoSql(dialect, schema), {db::Int()}, 2, statements.ampelkonto,
             statements);
  if (!dialect.BatchesLookups()) return;
  // The batch statements read the personnel number first, then the same
  // columns.
  const auto prepareBatch = [&](const std::string& sql, SaldoStatement& statement,
                                std::vector<db::Column> columns) {
    columns.insert(columns.begin(), db::Text(0));
    statement.batch.Prepare(ctx.db(), sql, std::move(columns));
  };
  const std::vector<db::Column> three = {db::Double(), db::Double(), db::Double()};
  prepareBatch(UrlaubsvortraegeBatchSql(dialect, schema), statements.urlaubsvortraege, three);
  prepareBatch(UrlaubstageBatchSql(dialect, schema), statements.urlaubstage, three);
  prepareBatch(SchichtfreizeitTagBatchSql(dialect, schema), statements.schichtfreizeitTag,
               {db::Double(), db::Double(), db::Double(), db::Double(), db::Double()});
  prepareBatch(SchichtfreizeitJahrBatchSql(dialect, schema), statements.schichtfreizeitJahr,
               {db::Double()});
  std::vector<db::Column> balance = {db::Text(8)};
  for (int n = 1; n <= 7; ++n) balance.push_back(db::Int());
  prepareBatch(SaldenwerteBatchSql(dialect, schema), statements.saldenwerte, balance);
  prepareBatch(AmpelkontoBatchSql(dialect, schema), statements.ampelkonto, {db::Int()});
}

db::Status SQLReadUrlaubsvortraege(SaldoStatements& statements, const std::string& pnr,
                                   SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, statements.urlaubsvortraege, pnr, row);
  if (status != db::kOk) return status;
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
  const db::Status status = ReadFirstRow(statements, statements.urlaubstage, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  TakeDouble(row[0], working.UGE);
  TakeDouble(row[1], working.UVP);
  TakeDouble(row[2], working.URS);
  SetHolidayDayFields(record, working);
  values = working;
  return db::kOk;
}

db::Status SQLReadSchichtfreizeit(SaldoStatements& statements, const std::string& pnr,
                                  SaldoRecord& /*record*/, SaldoValues& values) {
  db::Row row;
  db::Status status = ReadFirstRow(statements, statements.schichtfreizeitTag, pnr, row);
  if (status != db::kOk) return status;
  TakeDouble(row[0], values.SAN);
  TakeDouble(row[1], values.SGE);
  TakeDouble(row[2], values.SRS);
  TakeDouble(row[3], values.SVP);
  TakeDouble(row[4], values.SAT);

  status = ReadFirstRow(statements, statements.schichtfreizeitJahr, pnr, row);
  if (status != db::kOk) return status;
  TakeDouble(row[0], values.SVJ);
  return db::kOk;
}

db::Status SQLReadSaldenwerte(SaldoStatements& statements, const std::string& pnr,
                              SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, statements.saldenwerte, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  if (!row[0].null) working.BalanceDate = row[0].text;
  for (std::size_t n = 0; n < working.DayBalance.size(); ++n) {
    if (!TakeInt32(row[n + 1], working.DayBalance[n])) return db::kInvalidNumber;
  }
  SetDayBalanceFields(record, working);
  values = working;
  return db::kOk;
}

db::Status SQLReadAmpelkonto(SaldoStatements& statements, const std::string& pnr,
                             SaldoRecord& record, SaldoValues& values) {
  db::Row row;
  const db::Status status = ReadFirstRow(statements, statements.ampelkonto, pnr, row);
  if (status != db::kOk) return status;
  SaldoValues working = values;
  if (!TakeInt32(row[0], working.TagAkp)) return db::kInvalidNumber;
  SetAkpField(record, working);
  values = working;
  return db::kOk;
}

}  // namespace sstkez
