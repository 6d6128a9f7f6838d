#include "export/frame.h"

#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "db/dialect.h"

namespace sstkez {

std::string FormatRecord(std::initializer_list<std::pair<std::string_view, std::size_t>> fields) {
  std::string line;
  for (const auto& [value, width] : fields) {
    line.append(value);
    if (value.size() < width) line.append(width - value.size(), ' ');
  }
  line += 'x';
  return line;
}

OutputFile::~OutputFile() { Close(); }

namespace {

void RemoveFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (!ec && (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))) {
    std::filesystem::remove(path, ec);
  }
}

}  // namespace

bool OutputFile::OpenFull(const std::string& path) {
  Close();
  path_ = path;
  RemoveFile(path);
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool OutputFile::OpenUpdate(const std::string& path, bool& firstWrite) {
  Close();
  path_ = path;
  if (firstWrite) RemoveFile(path);
  file_ = std::fopen(path.c_str(), firstWrite ? "wb" : "ab");
  if (file_ == nullptr) return false;
  firstWrite = false;
  return true;
}

bool OutputFile::WriteLine(std::string_view record) {
  if (file_ == nullptr) return false;
  if (ctx_.failWriteAfter >= 0 && written_ >= ctx_.failWriteAfter) return false;
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) return false;
  if (std::fwrite("\r\n", 1, 2, file_) != 2) return false;
  ++written_;
  if (ctx_.afterWrite) ctx_.afterWrite(written_);
  return true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return true;
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

std::string UpdatePath(const ExportContext& ctx, std::string_view fileName) {
  return ctx.outputPath + "//" + std::string(fileName);
}

int RunFile(ExportContext& ctx, const FileSpec& spec,
            const std::function<Outcome(OutputFile&)>& body) {
  OutputFile out(ctx);
  const bool opened = spec.firstWrite != nullptr ? out.OpenUpdate(spec.path, *spec.firstWrite)
                                                 : out.OpenFull(spec.path);
  if (!opened) {
    ctx.Log(Format(spec.openFailFormat.c_str(), spec.path.c_str()));
    return kWriterOpenFailed;
  }
  if (!spec.openingLine.empty()) ctx.Log(spec.openingLine);
  if (spec.afterOpening) spec.afterOpening();

  Outcome outcome = body(out);
  if (!out.Close() && (outcome == Outcome::kDone || outcome == Outcome::kFailed)) {
    outcome = Outcome::kWriteFailed;
  }
  switch (outcome) {
    case Outcome::kDone:
      ctx.Log(Format("Import %s fertig.", spec.path.c_str()));
      return kWriterOk;
    case Outcome::kFailed:
      ctx.Log(Format("Import %s fehlgeschlagen.", spec.path.c_str()));
      return kWriterDbError;
    case Outcome::kOpenFailed:
      return kWriterDbError;
    case Outcome::kWriteFailed:
      ctx.Log(Format("Schreiben der Datei %s fehlgeschlagen", spec.path.c_str()));
      return kWriterOpenFailed;
    case Outcome::kNoMemory:
      return kWriterNoMemory;
  }
  return kWriterDbError;
}

Outcome WriteCursor(ExportContext& ctx, OutputFile& out, db::Status openStatus,
                    const char* openFormat, const std::function<db::Status(std::string&)>& next,
                    const char* fetchFormat) {
  if (openStatus != db::kOk) {
    ctx.LogDb(Format(openFormat, openStatus.code()), openStatus);
    return Outcome::kOpenFailed;
  }
  std::string line;
  db::Status status;
  while ((status = next(line)) == db::kOk) {
    if (!out.WriteLine(line)) return Outcome::kWriteFailed;
  }
  if (status != db::kNoData) {
    ctx.LogDb(Format(fetchFormat, status.code()), status);
    return Outcome::kFailed;
  }
  return Outcome::kDone;
}

std::string TenantCursorSql() {
  return "select MNDLIZ ,MNDNUM ,MNDSCH ,MNDSTO  from qvsystem.qvs112mnd where (MNDKON=0 and "
         "MNDSCH is  not null )";
}

db::Status SQLOpenQvs112Mnd(ExportContext& ctx, db::Query& cursor) {
  // Read whole at open: the tenant list is short, and no statement may stay
  // active while the tenant schemas are switched.
  db::Status status =
      ctx.db().Prepare(TenantCursorSql(), {db::Text(30), db::Text(50), db::Text(30), db::Text(5)},
                       {}, db::Mode::kBuffered, cursor);
  if (status != db::kOk) return status;
  return cursor.Open();
}

db::Status SQLFetchQvs112Mnd(db::Query& cursor, TenantRow& row) {
  db::Row fields;
  const db::Status status = cursor.Fetch(fields);
  if (status == db::kNoData || status == db::kFetchOutOfSequence) return db::kNoData;
  if (status != db::kOk && status != db::kNullNoIndicator) return status;
  row.licence = fields[0].text;
  row.number = fields[1].text;
  row.schema = fields[2].text;
  row.site = fields[3].text;
  return db::kOk;
}

int RunTenantFile(ExportContext& ctx, const FileSpec& spec,
                  const std::function<Outcome(OutputFile&)>& perTenant) {
  return RunFile(ctx, spec, [&](OutputFile& out) {
    db::Query tenants;
    db::Status status = SQLOpenQvs112Mnd(ctx, tenants);
    if (status != db::kOk) {
      ctx.LogDb(Format("Fehler in Fkt. SQLOpenQvs112Mnd(). RC: %ld", status.code()), status);
      return Outcome::kOpenFailed;
    }
    for (;;) {
      ctx.current = TenantRow{};
      TenantRow row;
      status = SQLFetchQvs112Mnd(tenants, row);
      if (status == db::kNoData) break;
      if (status != db::kOk) {
        ctx.LogDb(Format("Fehler in Fkt. SQLFetchQvs112Mnd(). RC: %ld", status.code()), status);
        return Outcome::kFailed;
      }
      // A schema name that is no plain identifier, or that the current schema
      // name cannot hold whole, never reaches SQL: the tenant fails.
      if (row.schema.size() > 20 || !db::IsPlainIdentifier(row.schema)) {
        ctx.Log(Format("Fehler: Schemaname '%s' von Mandant %s ungueltig ! RC: %ld",
                       row.schema.c_str(), row.number.c_str(), db::kInvalidSchemaName));
        return Outcome::kFailed;
      }
      (void)ctx.session.dbSetSchema(row.schema);
      ctx.current.licence = Cut(row.licence, 5);
      ctx.current.number = Cut(row.number, 5);
      ctx.current.schema = row.schema;
      ctx.current.site = Cut(row.site, 5);
      ctx.Log(Format(spec.tenantLineFormat.c_str(), ctx.current.schema.c_str(),
                     ctx.current.licence.c_str(), ctx.current.number.c_str()));
      const Outcome outcome = perTenant(out);
      if (outcome != Outcome::kDone) {
        return outcome == Outcome::kOpenFailed ? Outcome::kFailed : outcome;
      }
    }
    return Outcome::kDone;
  });
}

}  // namespace sstkez
