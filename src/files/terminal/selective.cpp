#include "files/terminal/selective.h"

#include <new>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"

namespace sstkez {

namespace {

constexpr std::size_t kSchemaReadCapacity = 30;
constexpr std::size_t kCurrentSchemaLimit = 20;

db::Status SQLOpenQvsAswDnl(ExportContext& ctx, const std::string& jobKey, db::Query& cursor) {
  // Streamed, so that a row that cannot be read shows as a fetch error on
  // every engine.
  const db::Status status =
      ctx.db().Prepare(QvsAswDnlSql(),
                       {db::Text(14), db::Int(), db::Text(5), db::Text(5), db::Text(49), db::Int(),
                        db::Text(1), db::Text(1), db::Text(5), db::Int(), db::Text(49)},
                       {std::string()}, db::Mode::kStream, cursor);
  if (status != db::kOk) return status;
  return cursor.Open({jobKey});
}

// 0 a row (also after -1405), 1403 at the end (also for -1002), else the
// error status. The row is cleared first.
db::Status SQLFetchQvsAswDnl(db::Query& cursor, AswDnlRow& row) {
  row = AswDnlRow{};
  db::Row f;
  const db::Status status = cursor.Fetch(f);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.key = f[0].text;
  row.lfd = f[1].integer;
  row.tenant = f[2].text;
  row.licence = f[3].text;
  row.badge = f[4].text;
  row.kze = f[5].integer;
  row.kzu = f[6].text;
  row.kmp = f[7].text;
  row.bkl = f[8].text;
  row.sta = f[9].integer;
  row.erf = f[10].text;
  return db::kOk;
}

void SQLCloseQvsAswDnl(db::Query& cursor) { cursor.Close(); }

// Prepared at its first use in a job, then executed again for every row.
// Sets `schema` only when the tenant is found (NULL gives an empty name).
db::Status SQLGetSchema(ExportContext& ctx, db::Query& lookup, const std::string& tenant,
                        const std::string& licence, std::string& schema) {
  if (!lookup.valid()) {
    const db::Status status =
        ctx.db().Prepare(GetSchemaSql(), {db::Text(kSchemaReadCapacity)},
                         {std::string(), std::string()}, db::Mode::kSmall, lookup);
    if (status != db::kOk) return status;
  }
  db::Row f;
  db::Status status = lookup.ReadOne({Cut(tenant, 30), Cut(licence, 50)}, f);
  if (status == db::kNullNoIndicator) status = db::kOk;
  if (status == db::kOk) schema = f[0].text;
  return status;
}

// Prepared at its first use in a job, then opened again for every class.
db::Status SQLOpenZKOzurBKL(ExportContext& ctx, db::Query& cursor, const std::string& bklClass) {
  if (!cursor.valid()) {
    const db::Status status =
        ctx.db().Prepare(ZKOzurBKLSql(), {db::Text(5)}, {std::string()}, db::Mode::kSmall, cursor);
    if (status != db::kOk) return status;
  }
  return cursor.Open({bklClass});
}

// 0 a control area (also after -1405), 1403 at the end (also for -1002),
// else the error status. The area is cleared first.
db::Status SQLFetchZKOzurBKL(db::Query& cursor, std::string& controlArea) {
  controlArea.clear();
  db::Row f;
  const db::Status status = cursor.Fetch(f);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  controlArea = f[0].text;
  return db::kOk;
}

void SQLCloseZKOzurBKL(db::Query& cursor) { cursor.Close(); }

struct TerminalWriter {
  int (*write)(ExportContext&, const std::string&);
  const char* failure;
};

// Called in this order for every control area; each only after the one
// before succeeded.
const TerminalWriter kTerminalWriters[] = {
    {Fill_MGSST20P_Upd, "Fehler in Fill_MGSST20P_Upd(). RC: %ld"},
    {Fill_MGSST35P_Upd, "Fehler in Fill_MGSST35P_Upd(). RC: %ld"},
    {Fill_MGSST41P_Upd, "Fehler in Fill_MGSST41P_Upd(). RC: %ld"},
};

// The statements and the class list of one job.
struct Job {
  explicit Job(ExportContext& context) : ctx(context) {}
  ExportContext& ctx;
  db::Query schemaLookup;
  db::Query controlAreas;
  std::vector<AswBklRow> aswBklUpdList;
};

// The terminal control update files of every control area of `bklClass`.
// 0, or the result that ends the job.
int WriteControlAreas(Job& job, const std::string& bklClass) {
  ExportContext& ctx = job.ctx;
  db::Status status = SQLOpenZKOzurBKL(ctx, job.controlAreas, bklClass);
  if (status != db::kOk) {
    ctx.LogDb(Format("Fehler bei SQLOpenQvsAswDnl! RC: %ld", status.code()), status);
    SQLCloseZKOzurBKL(job.controlAreas);
    return kWriterDbError;
  }
  std::string controlArea;
  while ((status = SQLFetchZKOzurBKL(job.controlAreas, controlArea)) == db::kOk) {
    if (controlArea.empty()) continue;
    for (const TerminalWriter& writer : kTerminalWriters) {
      const int result = writer.write(ctx, controlArea);
      if (result != kWriterOk) {
        ctx.Log(Format(writer.failure, static_cast<long>(result)));
        SQLCloseZKOzurBKL(job.controlAreas);
        return result;
      }
    }
  }
  if (status != db::kNoData) {
    ctx.LogDb(Format("Fehler in SQLFetchZKOzurBKL(). RC: %ld", status.code()), status);
    SQLCloseZKOzurBKL(job.controlAreas);
    return kWriterDbError;
  }
  SQLCloseZKOzurBKL(job.controlAreas);
  return kWriterOk;
}

// One job row: tenant switch, then the badge's update records. 0, or the
// result that ends the job.
int ProcessRow(Job& job, const AswDnlRow& row) {
  ExportContext& ctx = job.ctx;
  std::string schema;
  const db::Status status = SQLGetSchema(ctx, job.schemaLookup, row.tenant, row.licence, schema);
  if (status == db::kNoData) {
    // An unknown tenant costs only its own row.
    ctx.Log(Format("Mandant %s mit Lizenz %s nicht gefunden, Auftragszeile %lld uebersprungen",
                   row.tenant.c_str(), row.licence.c_str(), row.lfd));
    return kWriterOk;
  }
  if (status != db::kOk) {
    ctx.LogDb(Format("Fehler bei der Funktion SQLGetSchema(). RC: %ld", status.code()), status);
    return kWriterDbError;
  }
  // The name goes into the writers' statements: refuse what is not a plain
  // identifier or does not fit the current schema name.
  if (!db::IsPlainIdentifier(schema) || schema.size() > kCurrentSchemaLimit) {
    ctx.Log(Format("Ungueltiger Schemaname '%s' fuer Mandant %s mit Lizenz %s", schema.c_str(),
                   row.tenant.c_str(), row.licence.c_str()));
    return kWriterDbError;
  }
  // A failed switch shows through the errors of the writers' queries.
  (void)ctx.session.dbSetSchema(schema);
  ctx.current.schema = schema;
  ctx.current.number = row.tenant;
  ctx.current.licence = row.licence;
  if (row.badge.empty()) return kWriterOk;

  int result = Fill_IDSTAMM_Upd(ctx, row.badge);
  if (result != kWriterOk) {
    ctx.Log(Format("Fehler in Fill_IDSTAMM_Upd(). RC: %ld", static_cast<long>(result)));
    return result;
  }
  result = Fill_AswBklUpd(ctx, row.badge, job.aswBklUpdList);
  if (result != kWriterOk) {
    ctx.Log(Format("Fehler in Fill_AswBkl_Upd(). RC: %ld", static_cast<long>(result)));
    return result;
  }
  for (const AswBklRow& assignment : job.aswBklUpdList) {
    result = WriteControlAreas(job, assignment.bklClass);
    if (result != kWriterOk) return result;
  }
  return kWriterOk;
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

int Fill_SelAswDnl(ExportContext& ctx, const std::string& jobKey) {
  // The job is read whole before its first row is processed.
  std::vector<AswDnlRow> aswDnlRowList;
  {
    db::Query jobRows;
    db::Status status = SQLOpenQvsAswDnl(ctx, jobKey, jobRows);
    if (status != db::kOk) {
      ctx.LogDb(Format("Fehler in Fkt. SQLOpenQvsAswDnl(). RC: %ld", status.code()), status);
      return kWriterDbError;
    }
    for (;;) {
      try {
        aswDnlRowList.emplace_back();
      } catch (const std::bad_alloc&) {
        aswDnlRowList.clear();
        ctx.Log("Fehler Speicherallokierung in Fill_SelAswDnl()!");
        SQLCloseQvsAswDnl(jobRows);
        return kWriterNoMemory;
      }
      status = SQLFetchQvsAswDnl(jobRows, aswDnlRowList.back());
      if (status != db::kOk) break;
    }
    aswDnlRowList.pop_back();
    if (status != db::kNoData) {
      // Part of a job is no job: the next attempt reads it whole again.
      ctx.LogDb(Format("Fehler bei SQLOpenQvsAswDnl! RC: %ld", status.code()), status);
      SQLCloseQvsAswDnl(jobRows);
      ctx.Log("Selektiver Import fehlgeschlagen.");
      return kWriterDbError;
    }
    SQLCloseQvsAswDnl(jobRows);
  }

  Job job(ctx);
  int result = kWriterOk;
  for (const AswDnlRow& row : aswDnlRowList) {
    result = ProcessRow(job, row);
    job.aswBklUpdList.clear();
    if (result != kWriterOk) break;
  }
  if (result != kWriterOk) {
    ctx.Log("Selektiver Import fehlgeschlagen.");
    return result;
  }
  ctx.Log("Selektiver Import fertig.");
  return kWriterOk;
}

}  // namespace sstkez
