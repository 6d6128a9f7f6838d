#include "files/balance/saldo.h"

#include "base/text.h"
#include "files/balance/bonus_file.h"
#include "files/balance/flex_config.h"
#include "files/balance/saldo_queries.h"

namespace sstkez {
namespace {

inline constexpr const char* kBonusSite = "60714";

using BalanceQuery = db::Status (*)(SaldoStatements&, const std::string&, SaldoRecord&,
                                    SaldoValues&);

// The balance queries in the order they run, each with its failure message.
struct BalanceStep {
  BalanceQuery query;
  const char* failure;
};

constexpr BalanceStep kBalanceSteps[] = {
    {SQLReadUrlaubsvortraege, "Fehler Urlaubsvortraege einlesen: Pnr: %s RC: %ld"},
    {SQLReadUrlaubstage, "Fehler Urlaubstage einlesen: Pnr: %s RC: %ld"},
    {SQLReadSchichtfreizeit, "Fehler Schichtfreizeit einlesen: Pnr: %s RC: %ld"},
    {SQLReadSaldenwerte, "Fehler Saldenwerte einlesen: Pnr: %s RC: %ld"},
    {SQLReadAmpelkonto, "Fehler Ampelkonto einlesen: Pnr: %s RC: %ld"},
};

// State of one run of the writer.
struct SaldoRun {
  ExportContext& ctx;
  std::filesystem::path workDir;
  FlexConfig flex;
  bool flexPresent = false;
  PraemienList bonus;
};

// Runs the balance queries of one badge; false after logging a failure.
bool ReadBalances(SaldoRun& run, SaldoStatements& statements, const std::string& pnr,
                  SaldoRecord& record, SaldoValues& values) {
  for (const BalanceStep& step : kBalanceSteps) {
    const db::Status status = step.query(statements, pnr, record, values);
    if (status != db::kOk && status != db::kNoData) {
      run.ctx.LogDb(Format(step.failure, pnr.c_str(), status.code()), status);
      return false;
    }
  }
  return true;
}

Outcome ExportBadges(SaldoRun& run, OutputFile& out, db::Query& badges,
                     SaldoStatements& statements) {
  SaldoRecord record;
  SaldoValues values;
  std::string pnr;
  for (;;) {
    pnr.clear();
    InitSaldoRecord(record);
    const db::Status status = SQLFetchSald(badges, record, pnr);
    if (status == db::kNoData) return Outcome::kDone;
    if (status != db::kOk) {
      run.ctx.LogDb(Format("Fehler SQLFetchSald RC: %ld", status.code()), status);
      return Outcome::kFailed;
    }
    ResetSaldoValues(values);
    if (!ReadBalances(run, statements, pnr, record, values)) return Outcome::kFailed;
    if (run.flexPresent) FillFlexFields(run.flex, record, values);
    if (!run.bonus.entries.empty()) ApplyPraemie(run.bonus, pnr, record);
    if (!out.WriteLine(FormatSaldoRecord(record))) return Outcome::kWriteFailed;
  }
}

Outcome ExportTenant(SaldoRun& run, OutputFile& out) {
  ExportContext& ctx = run.ctx;
  if (ctx.current.site == kBonusSite &&
      ReadPraemienDaten(run.bonus, ctx.log, (run.workDir / PraemienFilePath()).string()) == 0) {
    ctx.Log("Praemiensystemdaten konnte nicht ermittelt werden.");
  }

  // Prepared before the badge cursor opens, so that a statement the tenant
  // schema cannot serve fails alone and is reported with the first badge.
  SaldoStatements statements;
  PrepareSaldoStatements(ctx, statements);

  Outcome outcome = Outcome::kFailed;
  db::Query badges;
  const db::Status status = SQLOpenSald(ctx, ctx.current.licence, ctx.current.number, badges);
  if (status != db::kOk) {
    ctx.LogDb(Format("Fehler in Fkt. SQLOpenSald(). RC: %ld", status.code()), status);
  } else {
    outcome = ExportBadges(run, out, badges, statements);
  }
  badges.Close();
  run.bonus = PraemienList{};
  return outcome;
}

}  // namespace

std::string SaldCursorSql(const db::Dialect& dialect, const std::string& schema) {
  const std::string today = dialect.Today();
  const std::string from = dialect.Date("ASWGVO");
  const std::string until = dialect.Date("ASWGBI");
  // Ordered so that every engine writes the badges in the same order.
  return "select distinct ASWNUM ,AWVSTO ,ASWLIZ ,ASWMND ,ASWPNR  from QVSYSTEM.QVS301ASW "
         ",QVSYSTEM.QVS113AWV ," +
         schema + ".QVS300PNR  where (((ASWNUM=AWVNUM and ASWPNR=PNRNUM) and ASWMND=:b0) and ((" +
         from + "<=" + today + " and ASWGBI is null ) or (" + until + ">=" + today +
         " and ASWGVO is null ) or (" + from + "<=" + today + " and " + until + ">=" + today +
         "))) order by ASWNUM ,ASWPNR";
}

db::Status SQLOpenSald(ExportContext& ctx, const std::string& /*licence*/,
                       const std::string& number, db::Query& cursor) {
  const db::Status status =
      ctx.db().Prepare(SaldCursorSql(ctx.db().dialect(), ctx.current.schema),
                       {db::Text(50), db::Text(8), db::Text(5), db::Text(5), db::Text(8)},
                       {std::string()}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open({number});
}

db::Status SQLFetchSald(db::Query& cursor, SaldoRecord& record, std::string& pnr) {
  db::Row row;
  const db::Status status = cursor.Fetch(row);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  record.Idn = row[0].text;
  record.Sto = row[1].text;
  record.Liz = row[2].text;
  record.Mnd = row[3].text;
  pnr = row[4].text;
  return db::kOk;
}

int FillSaldoFrom(ExportContext& ctx, const std::filesystem::path& workDir) {
  SaldoRun run{ctx, workDir, {}, false, {}};
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  spec.afterOpening = [&run] {
    run.flexPresent = ReadFlexConfig(run.flex, run.workDir) == 1;
    run.ctx.Log(Format("Flexible Saldenwerte: %s", run.flexPresent ? "YES" : "NO"));
  };
  return RunTenantFile(ctx, spec, [&run](OutputFile& out) { return ExportTenant(run, out); });
}

int Fill_Saldo(ExportContext& ctx) { return FillSaldoFrom(ctx, {}); }

}  // namespace sstkez
