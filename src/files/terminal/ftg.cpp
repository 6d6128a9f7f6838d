#include "files/terminal/ftg.h"

#include <map>
#include <utility>

#include "base/text.h"
#include "export/frame.h"
#include "export/row_lookups.h"

namespace sstkez::ftg {
namespace {

constexpr FieldSpec kLayout[] = {
    {"terminal name", 255},
    {"licence", 5},
    {"tenant number", 5},
    {"year", 4, FieldKind::kNumber},
    {"date", 8, FieldKind::kDate},
    {"day-type text", 20},
    {"TT2KRT", 1},
    {"calendar number", 3, FieldKind::kNumber},
};

// Day type and terminal language are read for the translation only.
constexpr int kDayTypeColumn = 6;
constexpr int kLanguageColumn = 7;
constexpr ColumnSpec kColumns[] = {
    TextColumn(kTerminal), TextColumn(kYear),    TextColumn(kDate),   TextColumn(kText),
    TextColumn(kKrt),      IntColumn(kCalendar), IntColumn(kNoField), IntColumn(kNoField),
};

constexpr std::size_t kTranslationCapacity = 120;
constexpr std::size_t kKeyCapacity = 4;
constexpr std::size_t kDayTypeCapacity = 3;

// The day-type text in the terminal's language, looked up for every row, or,
// where the dialect batches lookups, once per day type and language of a
// tenant (a handful of keys for tens of thousands of rows). Where it does
// not, the lookups of a batch of rows run ahead on the lookup connections.
class Translations : public RowHandler {
 public:
  // Prepared once per tenant, before the holiday cursor opens; a failure
  // here only means that no translation is found.
  void BeforeCursor(ExportContext& ctx) override {
    lookups_.Prepare(ctx, {{.sql = TranslationSql(ctx.current.schema),
                            .columns = {db::Text(kTranslationCapacity)},
                            .keyTypes = {std::string(), std::string(), 0LL},
                            .mode = db::Mode::kTolerant,
                            .read = LookupRead::kFirst,
                            .batchSql = {}}});
    lookups_.PrepareFaster(ctx, true);
    remember_ = ctx.db().dialect().BatchesLookups();
    known_.clear();
  }

  std::size_t BatchRows(ExportContext& /*ctx*/) override { return lookups_.BatchRows(); }

  Result OnBatch(ExportContext& /*ctx*/, std::span<const db::Row> rows) override {
    std::vector<db::Binds> keys;
    keys.reserve(rows.size());
    for (const db::Row& row : rows) keys.push_back(Binds(row));
    lookups_.Send(keys);
    return Result::kDone;
  }

  bool SendsBatches(ExportContext& /*ctx*/) override { return lookups_.BatchRows() > 0; }

  void ReceiveBatch(ExportContext& /*ctx*/) override { lookups_.Receive(); }

  Result OnRow(ExportContext& ctx, const db::Row& row, Record& record, OutputFile& out) override {
    lookups_.NextRow();
    std::string translation;
    const db::Status status = ReadRemembered(Binds(row), translation);
    // A lookup that finds nothing or fails only means no translation; a
    // connection that is gone fails the file, so that the run reconnects.
    if (status.IsConnectionLoss()) {
      LogStatus(ctx, "Fehler in Fkt. SQLReadTranslation(). RC: %ld", status);
      return Result::kDbFailed;
    }
    if (!translation.empty()) record[kText] = Cut(translation, kLayout[kText].width);
    return out.Write(record);
  }

 private:
  // The lookup's values for `row`: key, field name, language.
  static db::Binds Binds(const db::Row& row) {
    const db::Field& dayType = row[kDayTypeColumn];
    const std::string key = Cut(
        (dayType.null ? std::string() : Cut(Format("%lld", dayType.integer), kDayTypeCapacity)) +
            "#",
        kKeyCapacity);
    const long long language = row[kLanguageColumn].null ? 0 : row[kLanguageColumn].integer;
    return {key, std::string("TT2TXT"), language};
  }

  // A translation read before for the same key and language, else the
  // lookup's; only what a lookup found or did not find is remembered, a
  // failed lookup is tried again for the next row.
  db::Status ReadRemembered(const db::Binds& binds, std::string& result) {
    const auto key = std::make_pair(std::get<std::string>(binds[0]), std::get<long long>(binds[2]));
    if (remember_) {
      const auto found = known_.find(key);
      if (found != known_.end()) {
        result = found->second;
        return db::kOk;
      }
    }
    db::Status status = SQLReadTranslation(binds, result);
    if (remember_ && (status.code() == db::kOk || status.code() == db::kNullNoIndicator ||
                      status.code() == db::kNoData)) {
      known_.emplace(key, result);
    }
    return status;
  }

  // The first translation of the key for the field name in the language
  // (`binds`) into `result` (empty when there is none, it is NULL, or the
  // lookup fails); returns the status of its fetch, or of the preparation
  // or opening.
  db::Status SQLReadTranslation(const db::Binds& binds, std::string& result) {
    result.clear();
    db::Row fields;
    const db::Status status = lookups_.Read(0, binds, fields);
    if (status.code() == db::kOk || status.code() == db::kNullNoIndicator) result = fields[0].text;
    return status;
  }

  RowLookups lookups_;
  bool remember_ = false;
  std::map<std::pair<std::string, long long>, std::string> known_;
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& /*ctx*/, const std::string* /*selection*/) {
  return std::make_unique<Translations>();
}

}  // namespace

std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool /*selective*/) {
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

std::string TranslationSql(const std::string& schema) {
  return "select DI2TXT  from " + schema +
         ".QVS122DI2  where ((DI2KEY=:b0 and DI2FNA=:b1) and DI2SPR=:b2)";
}

const FileType kFileType = {
    .code = "FTG",
    .usage = "FTG  f. Feiertage",
    .writer = "Fill_Ftg",
    .tenantLoop = true,
    .openingFormat = "Importdatei: %s fuellen...",
    .openFailure = "Fehler in Fkt. SQLOpenFtg(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchFtg(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql, .columns = kColumns},
    .licenceField = kLicence,
    .tenantField = kTenant,
    .handler = MakeHandler,
};

}  // namespace sstkez::ftg
