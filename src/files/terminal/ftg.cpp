#include "files/terminal/ftg.h"

#include <map>
#include <utility>

#include "base/text.h"
#include "export/frame.h"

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
// tenant (a handful of keys for tens of thousands of rows).
class Translations : public RowHandler {
 public:
  // Prepared once per tenant, before the holiday cursor opens; a failure
  // here only means that no translation is found.
  void BeforeCursor(ExportContext& ctx) override {
    prepared_ =
        ctx.db().Prepare(TranslationSql(ctx.current.schema), {db::Text(kTranslationCapacity)},
                         {std::string(), std::string(), 0LL}, db::Mode::kTolerant, lookup_);
    remember_ = ctx.db().dialect().BatchesLookups();
    known_.clear();
  }

  Result OnRow(ExportContext& ctx, const db::Row& row, Record& record, OutputFile& out) override {
    const db::Field& dayType = row[kDayTypeColumn];
    const std::string key = Cut(
        (dayType.null ? std::string() : Cut(Format("%lld", dayType.integer), kDayTypeCapacity)) +
            "#",
        kKeyCapacity);
    const long long language = row[kLanguageColumn].null ? 0 : row[kLanguageColumn].integer;
    std::string translation;
    const db::Status status = ReadRemembered(key, language, translation);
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
  // A translation read before for the same key and language, else the
  // lookup's; only what a lookup found or did not find is remembered, a
  // failed lookup is tried again for the next row.
  db::Status ReadRemembered(const std::string& key, long long language, std::string& result) {
    if (remember_) {
      const auto found = known_.find({key, language});
      if (found != known_.end()) {
        result = found->second;
        return db::kOk;
      }
    }
    db::Status status = SQLReadTranslation(key, "TT2TXT", language, result);
    if (remember_ && (status.code() == db::kOk || status.code() == db::kNullNoIndicator ||
                      status.code() == db::kNoData)) {
      known_.emplace(std::make_pair(key, language), result);
    }
    return status;
  }

  // The first translation of `key` for `fieldName` in `language` into
  // `result` (empty when there is none, it is NULL, or the lookup fails);
  // returns the status of its fetch, or of the preparation or opening.
  db::Status SQLReadTranslation(const std::string& key, const std::string& fieldName,
                                long long language, std::string& result) {
    result.clear();
    if (!prepared_.ok()) return prepared_;
    db::Status status = lookup_.Open({key, fieldName, language});
    db::Row fields;
    if (status.ok()) status = lookup_.Fetch(fields);
    lookup_.Close();
    if (status.code() == db::kOk || status.code() == db::kNullNoIndicator) result = fields[0].text;
    return status;
  }

  db::Query lookup_;
  db::Status prepared_;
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
