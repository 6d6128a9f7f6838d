// The export frame: output files, the record convention, the tenant cursor
// and tenant loop, and the writer results. Every writer runs through it.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_log.h"
#include "db/client.h"
#include "db/session.h"

namespace sstkez {

// Writer results.
inline constexpr int kWriterOk = 0;
inline constexpr int kWriterOpenFailed = 1;  // file cannot be opened or written
inline constexpr int kWriterDbError = 2;
inline constexpr int kWriterNoMemory = 3;

inline constexpr std::size_t kOutputPathLimit = 199;

// Current values of the tenant being exported (licence, number and site at
// most 5 characters, schema name at most 20).
struct TenantRow {
  std::string licence;
  std::string number;
  std::string schema;
  std::string site;
};

// One flag per update file: set at process start, cleared after the first
// successful open; the first call of a run starts the file afresh.
struct FirstWriteFlags {
  bool mgsst20p = true;
  bool mgsst35p = true;
  bool mgsst41p = true;
  bool idstamm = true;
  bool aswbkl = true;
};

// Process-wide state handed to every writer.
struct ExportContext {
  ExportContext(RunLog& runLog, db::Session& dbSession) : log(runLog), session(dbSession) {}

  RunLog& log;
  db::Session& session;
  std::string outputPath;
  TenantRow current;
  FirstWriteFlags firstWrite;
  double productVersion = 0;
  bool debug() const { return log.Debug(); }

  // Test seam: the write after this many successful record writes fails (-1:
  // never).
  int failWriteAfter = -1;
  // Test seam: called after each successful record write with the count.
  std::function<void(int)> afterWrite;

  db::Connection& db() { return session.connection(); }
  void Log(const std::string& message) { log.WriteLog(message); }
  // Logs a database failure and, for engine errors, the engine's own text.
  void LogDb(const std::string& message, db::Status status) { session.LogFailure(message, status); }
};

// A record: fields left-justified and blank-filled to their widths (a longer
// value is not cut), then "x".
std::string FormatRecord(std::initializer_list<std::pair<std::string_view, std::size_t>> fields);

// An output file written with explicit CR LF line ends. Every write and the
// close are checked.
class OutputFile {
 public:
  explicit OutputFile(ExportContext& ctx) : ctx_(ctx) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Deletes a regular file at `path` and creates it anew. False when it
  // cannot be created.
  bool OpenFull(const std::string& path);

  // While `firstWrite` is set: delete and create; otherwise append (created
  // if missing). Clears the flag after a successful open only.
  bool OpenUpdate(const std::string& path, bool& firstWrite);

  // Writes `record` followed by CR LF. False when the write fails.
  [[nodiscard]] bool WriteLine(std::string_view record);

  // Closes; false when pending data could not be written.
  bool Close();

  const std::string& path() const { return path_; }

 private:
  ExportContext& ctx_;
  std::FILE* file_ = nullptr;
  std::string path_;
  int written_ = 0;
};

// What a writer's body reports to the frame.
enum class Outcome {
  kDone,         // all rows written
  kFailed,       // database error: "Import %s fehlgeschlagen.", result 2
  kOpenFailed,   // the first cursor could not be opened: result 2, no closing line
  kWriteFailed,  // a record write failed: result 1
  kNoMemory,     // result 3, no closing line
};

struct FileSpec {
  std::string path;
  std::string openFailFormat = "Oeffnen der Datei %s fehlgeschlagen";
  std::string openingLine;     // logged when not empty
  bool* firstWrite = nullptr;  // set for update files
  std::string tenantLineFormat = "Schema:%s Lizenz:%s Mandant:%s";
  // Runs after the opening line, before the first cursor opens (when set).
  std::function<void()> afterOpening;
};

// The rows of one cursor into the file. `openStatus` is the status of opening
// the cursor: non-zero logs `openFormat` with it and gives kOpenFailed. Then
// `next` is called until it returns non-zero; on kOk it has set the record
// line, which is written. The end (1403) gives kDone; any other status logs
// `fetchFormat` with it and gives kFailed; a failed write gives kWriteFailed.
Outcome WriteCursor(ExportContext& ctx, OutputFile& out, db::Status openStatus,
                    const char* openFormat, const std::function<db::Status(std::string&)>& next,
                    const char* fetchFormat);

// Path of an update file in the folder named by the output path.
std::string UpdatePath(const ExportContext& ctx, std::string_view fileName);

// Opens the file (full or update), logs the opening line, runs `body` and
// closes with the frame's final message. Returns the writer result.
int RunFile(ExportContext& ctx, const FileSpec& spec,
            const std::function<Outcome(OutputFile&)>& body);

// As RunFile, with the tenant loop around `perTenant`: the tenant cursor,
// schema switch, current tenant values and the tenant line. A failing tenant
// ends the loop; records of earlier tenants stay.
int RunTenantFile(ExportContext& ctx, const FileSpec& spec,
                  const std::function<Outcome(OutputFile&)>& perTenant);

// The tenant cursor, for writers that need it directly.
std::string TenantCursorSql();
db::Status SQLOpenQvs112Mnd(ExportContext& ctx, db::Query& cursor);
db::Status SQLFetchQvs112Mnd(db::Query& cursor, TenantRow& row);

}  // namespace sstkez
