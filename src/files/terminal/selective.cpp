#include "files/terminal/selective.h"

#include <new>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"

namespace sstkez {

namespace {

constexpr std::size_t kSchemaReadCapacity = 30;

// One row of a download job; capacities in characters. Only tenant, licence
// and badge decide what a row causes.
struct AswDnlRow {
  long long lfd = 0;    // DnlLfd, the processing order
  std::string tenant;   // DnlMnd, 5
  std::string licence;  // DnlLiz, 5
  std::string badge;    // DnlAsw, 49; empty when the row names no badge
};

// The columns the job query reads, in select order.
std::vector<db::Column> JobColumns() {
  return {db::Text(14), db::Int(),   db::Text(5), db::Text(5), db::Text(49), db::Int(),
          db::Text(1),  db::Text(1), db::Text(5), db::Int(),   db::Text(49)};
}

// The terminal control update writers, called in this order for every
// control area; each only after the one before succeeded.
const FileType* const kTerminalTypes[] = {&mgsst20p::kFileType, &mgsst35p::kFileType,
                                          &mgsst41p::kFileType};

// The statements and the class list of one job.
struct Job {
  explicit Job(ExportContext& context) : ctx(context) {}
  ExportContext& ctx;
  db::Query schemaLookup;  // prepared at its first use in a job
  db::Query controlAreas;
};

// Sets `schema` only when the tenant is found (NULL gives an empty name).
db::Status SQLGetSchema(Job& job, const AswDnlRow& row, std::string& schema) {
  if (!job.schemaLookup.valid()) {
    db::Status status =
        job.ctx.db().Prepare(GetSchemaSql(), {db::Text(kSchemaReadCapacity)},
                             {std::string(), std::string()}, db::Mode::kSmall, job.schemaLookup);
    if (!status.ok()) return status;
  }
  db::Row f;
  db::Status status = job.schemaLookup.ReadOne({Cut(row.tenant, 30), Cut(row.licence, 50)}, f);
  if (status.code() == db::kNullNoIndicator) status = db::kOk;
  if (status.ok()) schema = f[0].text;
  return status;
}

// The terminal control update files of every control area of `bklClass`.
// kDone, or the result that ends the job.
Result WriteControlAreas(Job& job, const std::string& bklClass) {
  ExportContext& ctx = job.ctx;
  db::Status status = db::OpenQuery(ctx.db(), job.controlAreas, ZKOzurBKLSql(), {db::Text(5)},
                                    {bklClass}, db::Mode::kSmall);
  if (!status.ok()) {
    LogStatus(ctx, "Fehler bei SQLOpenQvsAswDnl! RC: %ld", status);
    job.controlAreas.Close();
    return Result::kDbFailed;
  }
  db::Row row;
  while ((status = job.controlAreas.Next(row)).ok()) {
    const std::string& controlArea = row[0].text;
    if (controlArea.empty()) continue;
    for (const FileType* type : kTerminalTypes) {
      const Result result = WriteUpdateFile(ctx, *type, controlArea);
      if (result != Result::kDone) {
        ctx.Log(Format(type->update->jobFailure, Code(result)));
        job.controlAreas.Close();
        return result;
      }
    }
  }
  job.controlAreas.Close();
  if (status.code() != db::kNoData) {
    LogStatus(ctx, "Fehler in SQLFetchZKOzurBKL(). RC: %ld", status);
    return Result::kDbFailed;
  }
  return Result::kDone;
}

// One job row: tenant switch, then the badge's update records. kDone, or the
// result that ends the job.
Result ProcessRow(Job& job, const AswDnlRow& row) {
  ExportContext& ctx = job.ctx;
  std::string schema;
  const db::Status status = SQLGetSchema(job, row, schema);
  if (status.code() == db::kNoData) {
    // An unknown tenant costs only its own row.
    ctx.Log(Format("Mandant %s mit Lizenz %s nicht gefunden, Auftragszeile %lld uebersprungen",
                   row.tenant.c_str(), row.licence.c_str(), row.lfd));
    return Result::kDone;
  }
  if (!status.ok()) {
    LogStatus(ctx, "Fehler bei der Funktion SQLGetSchema(). RC: %ld", status);
    return Result::kDbFailed;
  }
  if (!SwitchTenant(ctx, {row.licence, row.tenant, schema, ""})) {
    ctx.Log(Format("Ungueltiger Schemaname '%s' fuer Mandant %s mit Lizenz %s", schema.c_str(),
                   row.tenant.c_str(), row.licence.c_str()));
    return Result::kDbFailed;
  }
  if (row.badge.empty()) return Result::kDone;

  const Result badge = WriteUpdateFile(ctx, idstamm::kFileType, row.badge);
  if (badge != Result::kDone) {
    ctx.Log(Format(idstamm::kFileType.update->jobFailure, Code(badge)));
    return badge;
  }
  const aswbkl::UpdateRecords assignments = aswbkl::Fill_AswBklUpd(ctx, row.badge);
  if (assignments.result != Result::kDone) {
    ctx.Log(Format(aswbkl::kFileType.update->jobFailure, Code(assignments.result)));
    return assignments.result;
  }
  for (const Record& assignment : assignments.records) {
    const Result result = WriteControlAreas(job, assignment[aswbkl::kClass]);
    if (result != Result::kDone) return result;
  }
  return Result::kDone;
}

}  // namespace

std::string QvsAswDnlSql() {
  return "select DnlKey ,DnlLfd ,DnlMnd ,DnlLiz ,DnlAsw ,DnlKze ,DnlKzu ,DnlKmp ,DnlBkl ,DnlSta "
         ",DnlErf  from QVSYSTEM.QvsAswDnl where DnlKey=:b0 order by DnlLfd";
}

std::string GetSchemaSql() {
  return "select MndSch  from QVSYSTEM.Qvs112Mnd where (MndNum=:b2 and MndLiz=:b3)";
}

std::string ZKOzurBKLSql() {
  return "select distinct zbrzko  from qvsystem.qvs404zbr where zbrzbk=:b0";
}

Result Fill_SelAswDnl(ExportContext& ctx, const std::string& jobKey) {
  // Each attempt starts the update files from their state before the job.
  DiscardUpdateFiles(ctx);
  ctx.firstWrite = FirstWriteFlags{};
  // The job is read whole before its first row is processed. Streamed, so
  // that a row that cannot be read shows as a fetch error on every engine.
  std::vector<AswDnlRow> aswDnlRowList;
  {
    db::Query jobRows;
    db::Status status =
        db::OpenQuery(ctx.db(), jobRows, QvsAswDnlSql(), JobColumns(), {jobKey}, db::Mode::kStream);
    if (!status.ok()) {
      LogStatus(ctx, "Fehler in Fkt. SQLOpenQvsAswDnl(). RC: %ld", status);
      return Result::kDbFailed;
    }
    db::Row f;
    while ((status = jobRows.Next(f)).ok()) {
      try {
        aswDnlRowList.push_back({f[1].integer, f[2].text, f[3].text, f[4].text});
      } catch (const std::bad_alloc&) {
        aswDnlRowList.clear();
        ctx.Log("Fehler Speicherallokierung in Fill_SelAswDnl()!");
        return Result::kNoMemory;
      }
    }
    if (status.code() != db::kNoData) {
      // Part of a job is no job: the next attempt reads it whole again.
      LogStatus(ctx, "Fehler bei SQLOpenQvsAswDnl! RC: %ld", status);
      ctx.Log("Selektiver Import fehlgeschlagen.");
      return Result::kDbFailed;
    }
  }

  Job job(ctx);
  const KeepLookupConnections keep(ctx);
  Result result = Result::kDone;
  for (const AswDnlRow& row : aswDnlRowList) {
    result = ProcessRow(job, row);
    if (result != Result::kDone) break;
  }
  // The update files change in one step at the end of a complete job: a
  // reader never sees a job half done, and a failed one changes nothing.
  if (result == Result::kDone && !PublishUpdateFiles(ctx)) result = Result::kFileFailed;
  if (result != Result::kDone) {
    DiscardUpdateFiles(ctx);
    ctx.Log("Selektiver Import fehlgeschlagen.");
    return result;
  }
  ctx.Log("Selektiver Import fertig.");
  return Result::kDone;
}

}  // namespace sstkez
