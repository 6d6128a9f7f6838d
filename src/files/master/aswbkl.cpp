#include "files/master/aswbkl.h"

#include <new>

namespace sstkez::aswbkl {
namespace {

constexpr FieldSpec kLayout[] = {
    {"badge number", 50}, {"authorisation class", 5}, {"licence", 5}, {"tenant number", 5},
    {"BKLSTM", 1},
};

constexpr ColumnSpec kColumns[] = {
    TextColumn(kBadge),  TextColumn(kClass), TextColumn(kLicence),
    TextColumn(kTenant), TextColumn(kStm),
};

constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

// The update writer hands the rows it writes to the selective job.
class ListRows : public RowHandler {
 public:
  Result OnRow(ExportContext& ctx, const db::Row& /*row*/, Record& record,
               OutputFile& out) override {
    try {
      ctx.aswBklUpdList.push_back(record);
    } catch (const std::bad_alloc&) {
      ctx.aswBklUpdList.clear();
      ctx.Log("Fehler Speicherallokierung in Fill_AswBklUpd()!");
      return Result::kNoMemory;
    }
    const Result result = out.Write(record);
    if (result != Result::kDone) ctx.aswBklUpdList.pop_back();
    return result;
  }
};

std::unique_ptr<RowHandler> MakeHandler(ExportContext& /*ctx*/, const std::string* selection) {
  if (selection == nullptr) return std::make_unique<RowHandler>();
  return std::make_unique<ListRows>();
}

constexpr UpdateFile kUpdate = {
    .fileName = "aswbkl_upd.imp",
    .writer = "Fill_AswBklUpd",
    // The badge number is not logged.
    .openingFormat = "Importdatei : %s fuellen...",
    .openingHasSelection = false,
    .openFailure = "Fehler in Fkt. SQLOpenAswBkl_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchAswBkl_Sel(). RC: %ld",
    .jobFailure = "Fehler in Fill_AswBkl_Upd(). RC: %ld",
    .selectionCapacity = 50,
};

}  // namespace

std::string CursorSql(const db::Dialect& d, const std::string& /*schema*/, bool selective) {
  const std::string validFrom = d.Date("BKLGVO") + "<=" + d.Today();
  return "select distinct BKLASW ,BKLBKL ,BKLLIZ ,BKLMND ,BKLSTM  from QVSYSTEM.QVS301BKL where " +
         (selective ? "((BKLASW=:b0 and " + validFrom + ")" : "(" + validFrom) + " and (" +
         d.Date("BKLGBI") + ">=" + d.Today() + " or BKLGBI is null )) order by BKLASW,BKLBKL";
}

const FileType kFileType = {
    .code = "BKL",
    .usage = "BKL  f. Berechtigungsklassen",
    .writer = "Fill_AswBkl",
    .openFailure = "Fehler in Fkt. SQLOpenAswBkl(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchAswBkl(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = CursorSql,
               .columns = kColumns,
               .selectiveBinds = kSelectiveBinds,
               .fetch = {.acceptNull = false}},
    .handler = MakeHandler,
    .update = &kUpdate,
};

}  // namespace sstkez::aswbkl
