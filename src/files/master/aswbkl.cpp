#include "files/master/aswbkl.h"

#include <new>
#include <utility>

#include "base/text.h"
#include "db/dialect.h"

namespace sstkez {

namespace {

// What differs between the full and the update writer.
struct AssignmentSelection {
  bool byBadge = false;
  std::string badge;
  const char* openName = "SQLOpenAswBkl";
  const char* fetchName = "SQLFetchAswBkl";
};

db::Status SQLOpenAswBkl(ExportContext& ctx, const AssignmentSelection& selection,
                         db::Query& cursor) {
  std::vector<db::BindValue> bindTypes;
  db::Binds binds;
  if (selection.byBadge) {
    bindTypes.emplace_back(std::string());
    binds.emplace_back(Cut(selection.badge, 50));
  }
  const db::Status status =
      ctx.db().Prepare(AswBklSql(ctx.db().dialect(), selection.byBadge),
                       {db::Text(50), db::Text(5), db::Text(5), db::Text(5), db::Text(1)},
                       std::move(bindTypes), db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open(binds);
}

// 0 a row, 1403 no more rows (also for -1002), else the error status.
db::Status SQLFetchAswBkl(db::Query& cursor, AswBklRow& row) {
  row = AswBklRow{};
  db::Row f;
  const db::Status status = cursor.Fetch(f);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk) return status;
  row.badge = f[0].text;
  row.bklClass = f[1].text;
  row.licence = f[2].text;
  row.tenant = f[3].text;
  row.stm = f[4].text;
  return db::kOk;
}

// Writes the selected assignments; with `list` set, each row is fetched into
// a new last place of the list, which is given back when no row arrives.
Outcome WriteAssignments(ExportContext& ctx, OutputFile& out, const AssignmentSelection& selection,
                         std::vector<AswBklRow>* list) {
  db::Query cursor;
  db::Status status = SQLOpenAswBkl(ctx, selection, cursor);
  if (status != db::kOk) {
    ctx.LogDb(Format("Fehler in Fkt. %s(). RC: %ld", selection.openName, status.code()), status);
    return Outcome::kOpenFailed;
  }
  AswBklRow single;
  for (;;) {
    AswBklRow* row = &single;
    if (list != nullptr) {
      try {
        list->emplace_back();
      } catch (const std::bad_alloc&) {
        list->clear();
        ctx.Log("Fehler Speicherallokierung in Fill_AswBklUpd()!");
        cursor.Close();
        return Outcome::kNoMemory;
      }
      row = &list->back();
    }
    status = SQLFetchAswBkl(cursor, *row);
    if (status != db::kOk) {
      if (list != nullptr) list->pop_back();
      break;
    }
    if (!out.WriteLine(AswBklRecord(*row))) {
      if (list != nullptr) list->pop_back();
      cursor.Close();
      return Outcome::kWriteFailed;
    }
  }
  cursor.Close();
  if (status != db::kNoData) {
    ctx.LogDb(Format("Fehler in Fkt. %s(). RC: %ld", selection.fetchName, status.code()), status);
    return Outcome::kFailed;
  }
  return Outcome::kDone;
}

}  // namespace

std::string AswBklRecord(const AswBklRow& row) {
  return FormatRecord(
      {{row.badge, 50}, {row.bklClass, 5}, {row.licence, 5}, {row.tenant, 5}, {row.stm, 1}});
}

std::string AswBklSql(const db::Dialect& d, bool byBadge) {
  const std::string validFrom = d.Date("BKLGVO") + "<=" + d.Today();
  return "select distinct BKLASW ,BKLBKL ,BKLLIZ ,BKLMND ,BKLSTM  from QVSYSTEM.QVS301BKL where " +
         (byBadge ? "((BKLASW=:b0 and " + validFrom + ")" : "(" + validFrom) + " and (" +
         d.Date("BKLGBI") + ">=" + d.Today() + " or BKLGBI is null )) order by BKLASW,BKLBKL";
}

int Fill_AswBkl(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  const AssignmentSelection selection;
  return RunFile(ctx, spec,
                 [&](OutputFile& out) { return WriteAssignments(ctx, out, selection, nullptr); });
}

int Fill_AswBklUpd(ExportContext& ctx, const std::string& badgeNumber,
                   std::vector<AswBklRow>& aswBklUpdList) {
  FileSpec spec;
  spec.path = UpdatePath(ctx, "aswbkl_upd.imp");
  spec.firstWrite = &ctx.firstWrite.aswbkl;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  AssignmentSelection selection;
  selection.byBadge = true;
  selection.badge = badgeNumber;
  selection.openName = "SQLOpenAswBkl_Sel";
  selection.fetchName = "SQLFetchAswBkl_Sel";
  return RunFile(ctx, spec, [&](OutputFile& out) {
    return WriteAssignments(ctx, out, selection, &aswBklUpdList);
  });
}

}  // namespace sstkez
