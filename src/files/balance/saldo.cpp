#include "files/balance/saldo.h"

#include "base/text.h"
#include "export/frame.h"
#include "files/balance/bonus_file.h"
#include "files/balance/flex_config.h"
#include "files/balance/saldo_queries.h"

namespace sstkez::saldo {
namespace {

inline constexpr const char* kBonusSite = "60714";

// The personnel number is read for the balance queries only.
constexpr int kPnrColumn = 4;
constexpr ColumnSpec kColumns[] = {
    TextColumn(kIdn), TextColumn(kSto), TextColumn(kLiz), TextColumn(kMnd), TextColumn(kNoField, 8),
};

constexpr Bind kBinds[] = {Bind::kTenantNumber};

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

// Per badge: the balance queries, the flexible columns and the bonus text.
class Balances : public RowHandler {
 public:
  void Start(ExportContext& ctx) override {
    flexPresent_ = ReadFlexConfig(flex_, ctx.workDir) == 1;
    ctx.Log(Format("Flexible Saldenwerte: %s", flexPresent_ ? "YES" : "NO"));
  }

  void BeforeCursor(ExportContext& ctx) override {
    if (ctx.current.site == kBonusSite &&
        ReadPraemienDaten(bonus_, ctx.log, (ctx.workDir / PraemienFilePath()).string()) == 0) {
      ctx.Log("Praemiensystemdaten konnte nicht ermittelt werden.");
    }
    // Prepared before the badge cursor opens, so that a statement the tenant
    // schema cannot serve fails alone and is reported with the first badge.
    statements_ = SaldoStatements{};
    PrepareSaldoStatements(ctx, statements_);
  }

  std::size_t BatchRows(ExportContext& /*ctx*/) override { return statements_.lookups.BatchRows(); }

  Result OnBatch(ExportContext& /*ctx*/, std::span<const db::Row> rows) override {
    pnrs_.clear();
    for (const db::Row& row : rows) pnrs_.push_back(row[kPnrColumn].text);
    // Looked up while the frame writes the batch before.
    SendSaldoBatch(statements_, pnrs_);
    return Result::kDone;
  }

  bool SendsBatches(ExportContext& /*ctx*/) override { return true; }

  void ReceiveBatch(ExportContext& /*ctx*/) override { ReceiveSaldoBatch(statements_); }

  Result OnRow(ExportContext& ctx, const db::Row& row, Record& record, OutputFile& out) override {
    const std::string& pnr = row[kPnrColumn].text;
    NextSaldoRow(statements_);
    SaldoValues values;
    for (const BalanceStep& step : kBalanceSteps) {
      const db::Status status = step.query(statements_, pnr, record, values);
      if (!status.ok() && status.code() != db::kNoData) {
        ctx.LogDb(Format(step.failure, pnr.c_str(), status.code()), status);
        return Result::kDbFailed;
      }
    }
    if (flexPresent_) FillFlexFields(flex_, record, values);
    if (!bonus_.entries.empty()) ApplyPraemie(bonus_, pnr, record);
    return out.Write(record);
  }

  // The bonus list lives while its tenant is exported.
  void AfterCursor(ExportContext& /*ctx*/) override { bonus_ = PraemienList{}; }

 private:
  FlexConfig flex_;
  bool flexPresent_ = false;
  PraemienList bonus_;
  SaldoStatements statements_;
  std::vector<std::string> pnrs_;
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& /*ctx*/, const std::string* /*selection*/) {
  return std::make_unique<Balances>();
}

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool /*selective*/) {
  const std::string today = dialect.Today();
  const std::string from = dialect.Date("ASWGVO");
  const std::string until = dialect.Date("ASWGBI");
  // Oracle keeps the unordered statement existing installations run; the
  // other engines sort so that they write the badges in the same order.
  return "select distinct ASWNUM ,AWVSTO ,ASWLIZ ,ASWMND ,ASWPNR  from QVSYSTEM.QVS301ASW "
         ",QVSYSTEM.QVS113AWV ," +
         schema + ".QVS300PNR  where (((ASWNUM=AWVNUM and ASWPNR=PNRNUM) and ASWMND=:b0) and ((" +
         from + "<=" + today + " and ASWGBI is null ) or (" + until + ">=" + today +
         " and ASWGVO is null ) or (" + from + "<=" + today + " and " + until + ">=" + today +
         ")))" + dialect.TieBreak(" order by ASWNUM ,ASWPNR");
}

const FileType kFileType = {
    .code = "SLD",
    .usage = "SLD  f. Datei SALDO",
    .writer = "Fill_Saldo",
    .tenantLoop = true,
    .openFailure = "Fehler in Fkt. SQLOpenSald(). RC: %ld",
    .fetchFailure = "Fehler SQLFetchSald RC: %ld",
    .layout = SaldoLayout(),
    .cursor = {.sql = CursorSql, .columns = kColumns, .binds = kBinds},
    .handler = MakeHandler,
};

}  // namespace sstkez::saldo
