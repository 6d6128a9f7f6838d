// SQLite: an in-memory session with QVSYSTEM.db and the current tenant's file
// attached.
#include <soci/sqlite3/soci-sqlite3.h>

#include <filesystem>

#include "db/backend.h"

namespace sstkez::db {
namespace {

void ResetEngineStatement(Stmt& s) {
  if (!s.main) return;
  auto* be = static_cast<soci::sqlite3_statement_backend*>(s.main->get_backend());
  if (be != nullptr && be->stmt_ != nullptr) sqlite_api::sqlite3_reset(be->stmt_);
}

class SqliteBackend : public Backend {
 public:
  Engine engine() const override { return Engine::kSqlite; }

  Status Connect(const std::string& /*user*/, const std::string& /*password*/,
                 const std::string& target) override {
    folder_ = target.empty() ? "." : target;
    std::string system = folder_ + "/QVSYSTEM.db";
    if (!std::filesystem::is_regular_file(system)) {
      return Status(kBadConnectSetting, "database file not found: " + system);
    }
    // A connection is used by one thread at a time: SQLite's own locking of
    // every call is not needed. This applies only before the library's first
    // use; later calls are refused and change nothing.
    static const int threading = sqlite_api::sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    (void)threading;
    session = std::make_unique<soci::session>(*soci::factory_sqlite3(), "db=:memory: timeout=30");
    *session << "ATTACH DATABASE :b0 AS qvsystem", soci::use(system);
    // 4 MiB of page cache per attached file: a streaming read and the
    // batched lookups need no more (measured at 50,000 badges: every file
    // type as fast as with 8 MiB, itself as fast as with 256 MiB; peak memory
    // at 200,000 badges at most 26 MB, where 8 MiB caches fill to 35 MB;
    // 2 MiB made IDN slower).
    *session << "PRAGMA qvsystem.cache_size=-4096";
    return kOk;
  }

  std::string InitialSchema() const override { return "QVSYSTEM"; }

  Status SetSchema(const std::string& /*schema*/, const std::string& upper,
                   Statements& statements) override {
    // Statements left active on the tenant file would block DETACH.
    for (auto& [id, stmt] : statements) {
      if (stmt->state != StmtState::kOpen) ResetEngineStatement(*stmt);
    }
    if (!attached_.empty()) {
      *session << "DETACH DATABASE " + attached_;
      attached_.clear();
    }
    if (upper == "QVSYSTEM") return kOk;
    std::string path = folder_ + "/" + upper + ".db";
    if (!std::filesystem::is_regular_file(path)) {
      return Status(kInvalidSchemaName, "schema " + upper + " not found: " + path);
    }
    *session << "ATTACH DATABASE :b0 AS " + upper, soci::use(path);
    *session << "PRAGMA " + upper + ".cache_size=-4096";
    attached_ = upper;
    return kOk;
  }

  void Disconnect() override {
    attached_.clear();
    openStreams_ = 0;
    inTransaction_ = false;
    Backend::Disconnect();
  }

  Status Classify(const std::exception& error) override {
    if (const auto* e = dynamic_cast<const soci::sqlite3_soci_error*>(&error)) {
      return Status(SqliteCode(e->result(), e->what()), e->what());
    }
    return Status(kEngineError, error.what());
  }

  void Open(Stmt& s) override {
    if (s.mode == Mode::kStream) {
      // One read transaction while a stream is open: the per-row lookups
      // inside it then keep their pages instead of locking and re-reading
      // the files for every statement.
      if (!inTransaction_) {
        *session << "BEGIN";
        inTransaction_ = true;
      }
      s.inTransaction = true;
      ++openStreams_;
    }
    Backend::Open(s);
  }

  void Close(Stmt& s) override {
    if (s.state != StmtState::kClosed) ResetEngineStatement(s);
    if (s.inTransaction) {
      s.inTransaction = false;
      if (--openStreams_ <= 0) {
        openStreams_ = 0;
        inTransaction_ = false;
        *session << "COMMIT";
      }
    }
  }

  void Reset(Stmt& s) override { ResetEngineStatement(s); }

 private:
  std::string folder_;
  std::string attached_;  // alias of the attached tenant file
  int openStreams_ = 0;   // open stream cursors inside the read transaction
  bool inTransaction_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSqliteBackend() { return std::make_unique<SqliteBackend>(); }

}  // namespace sstkez::db
