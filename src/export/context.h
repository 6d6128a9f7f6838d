// The process-wide state every writer reads and changes, held in one object
// so that a test can run any writer in-process.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/layout.h"
#include "export/lookup_connections.h"

namespace sstkez {

inline constexpr std::size_t kOutputPathLimit = 199;
inline constexpr std::size_t kTenantValueLimit = 5;  // licence, tenant number, site
inline constexpr std::size_t kSchemaNameLimit = 20;  // current schema name

// Current values of the tenant being exported.
struct TenantRow {
  std::string licence;
  std::string number;
  std::string schema;
  std::string site;
};

// One flag per update file, keyed by its file name: set at the start of each
// attempt of a download job, cleared after the first successful open. The
// first call of an attempt starts the file afresh; every later call appends.
class FirstWriteFlags {
 public:
  bool IsSet(std::string_view fileName) const { return !started_.contains(fileName); }
  void Clear(std::string_view fileName) { started_.emplace(fileName); }

 private:
  std::set<std::string, std::less<>> started_;
};

struct ExportContext {
  ExportContext(RunLog& runLog, db::Session& dbSession) : log(runLog), session(dbSession) {}

  RunLog& log;
  db::Session& session;
  std::string outputPath;
  // Where "SaldoKEZ.ini" and the bonus file's relative path start; empty: the
  // working directory.
  std::filesystem::path workDir;
  TenantRow current;
  FirstWriteFlags firstWrite;
  // Update files whose records wait, in a temporary file beside each that
  // this process created (its identity), to be put in place by
  // PublishUpdateFiles or dropped by DiscardUpdateFiles.
  std::map<std::string, FileIdentity> unpublishedUpdates;
  double productVersion = 0;
  // Connections that run the rows' own lookups where the dialect sends them
  // one by one (1: the session's own, as it reads the cursor), and those
  // opened for the file being written (see LookupAheadConnections).
  int lookupConnections = kDefaultLookupConnections;
  std::unique_ptr<LookupConnections> lookupsAhead;
  bool lookupsAheadTried = false;
  // Set while a download job keeps them from one update file to the next.
  bool lookupsAheadKept = false;

  // Test seams, as if the disk were full: the write after this many
  // successful record writes fails (-1: never); a file takes at most this
  // many more bytes (-1: no limit), so that a record can be cut.
  int failWriteAfter = -1;
  long long writeLimit = -1;
  // Test seam: called after each successful record write with the count.
  std::function<void(int)> afterWrite;
  // Test seam: called with the temporary file of a full file that failed,
  // before it is removed (the records written before the failure).
  std::function<void(const std::string&)> beforeDiscard;

  bool debug() const { return log.Debug(); }
  db::Connection& db() { return session.connection(); }
  void Log(const std::string& message) { log.WriteLog(message); }
  // Logs a database failure and, for engine errors, the engine's own text.
  void LogDb(const std::string& message, const db::Status& status) {
    session.LogFailure(message, status);
  }
};

}  // namespace sstkez
