/*
 * Describes the export of badge authorisation classes to the shared frame and runs its update for
 * a single badge. The file type ties together the statement, its columns, the record layout and
 * the message texts. For an update, a row handler writes each record and also collects a copy in
 * the list that goes back to the caller.
 */
#include "files/master/aswbkl.h"

#include <new>

#include "export/frame.h"

namespace sstkez::aswbkl {
namespace {

constexpr FieldSpec kLayout[] = {
    {"badge number", 50}, {"authorisation class", 5}, {"licence", 5}, {"tenant number", 5},
    {"BKLSTM", 1},
};

// Must follow the select order of CursorSql, from BKLASW to BKLSTM.
constexpr ColumnSpec kColumns[] = {
    TextColumn(kBadge),  TextColumn(kClass), TextColumn(kLicence),
    TextColumn(kTenant), TextColumn(kStm),
};

constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

// Keeps a copy of every record written.
class ListRows : public RowHandler {
 public:
  // Only a reference is kept, so the list must outlive the handler.
  explicit ListRows(std::vector<Record>& rows) : rows_(rows) {}

  Result OnRow(ExportContext& ctx, const db::Row& /*row*/, Record& record,
               OutputFile& out) override {
    try {
      // Copied before writing, so a record whose copy fails is not written. If the write fails
      // instead, the copy is removed again.
      rows_.push_back(record);
    } catch (const std::bad_alloc&) {
      rows_.clear();
      ctx.Log("Fehler Speicherallokierung in Fill_AswBklUpd()!");
      return Result::kNoMemory;
    }
    const Result result = out.Write(record);
    if (result != Result::kDone) rows_.pop_back();
    return result;
  }

 private:
  std::vector<Record>& rows_;
};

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
  // Both branches leave one bracket open for the final one to close; keep that balance when
  // changing either. The inner brackets confine the "or" to the end date, so a row with a null
  // BKLGBI must still have started.
  return "select distinct BKLASW ,BKLBKL ,BKLLIZ ,BKLMND ,BKLSTM  from QVSYSTEM.QVS301BKL where " +
         (selective ? "((BKLASW=:b0 and " + validFrom + ")" : "(" + validFrom) + " and (" +
         d.Date("BKLGBI") + ">=" + d.Today() + " or BKLGBI is null )) order by BKLASW,BKLBKL" +
         d.TieBreak(",BKLLIZ,BKLMND,BKLSTM");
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
    .update = &kUpdate,
};

UpdateRecords Fill_AswBklUpd(ExportContext& ctx, const std::string& badge) {
  UpdateRecords written;
  ListRows handler(written.records);
  // After a failed write the records written before it are still returned, so the caller must look
  // at the result as well as the list.
  written.result = WriteUpdateFile(ctx, kFileType, badge, handler);
  return written;
}

}  // namespace sstkez::aswbkl
