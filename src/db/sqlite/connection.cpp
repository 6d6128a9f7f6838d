#include <filesystem>
#include <memory>

#include "base/env.h"
#include "db/sqlite/backend.h"
#include "db/sqlite/codes.h"

namespace sstkez::db {

std::unique_ptr<Backend> MakeSqliteBackend() { return std::make_unique<sqlite::SqliteBackend>(); }

namespace sqlite {

SqliteBackend::~SqliteBackend() { SqliteBackend::Disconnect(); }

Status SqliteBackend::Connect(const std::string& /*user*/, const std::string& /*password*/,
                              const std::string& target) {
  const std::string folder = target.empty() ? "." : target;
  const std::string system = folder + "/QVSYSTEM.db";
  if (!std::filesystem::is_regular_file(system)) {
    return Status(kBadConnectSetting, "database file not found: " + system);
  }
  // A connection is used by one thread at a time: SQLite's own locking of
  // every call is not needed. This applies only before the library's first
  // use; later calls are refused and change nothing.
  static const int threading = sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  (void)threading;
  const int rc =
      sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Disconnect();
    throw EngineError("Cannot establish connection to the database. " + text, "", rc);
  }
  sqlite3_busy_timeout(db_, BusyTimeoutMs());
  // Every writer call prepares its statements and frees them at its end; a
  // download job's writers run for every control area, and the memory freed
  // at the top of the heap would be given back and mapped anew each time.
  KeepFreedHeapTop(64 << 20);
  // 4 MiB of page cache per attached file: a streaming read and the
  // batched lookups need no more (measured at 50,000 badges: every file
  // type as fast as with 8 MiB, itself as fast as with 256 MiB; peak memory
  // at 200,000 badges at most 26 MB, where 8 MiB caches fill to 35 MB;
  // 2 MiB made IDN slower).
  files_.AttachSystem(
      folder, system,
      [this](const std::string& sql, const std::vector<std::string>& binds) { Exec(sql, binds); });
  return kOk;
}

Status SqliteBackend::SetSchema(const std::string& /*schema*/, const std::string& upper,
                                Statements& statements) {
  // Statements left active on the tenant file would block DETACH.
  for (auto& [id, stmt] : statements) {
    if (stmt->state != StmtState::kOpen) Reset(*stmt);
  }
  return files_.Switch(upper, [this](const std::string& sql,
                                     const std::vector<std::string>& binds) { Exec(sql, binds); });
}

void SqliteBackend::Disconnect() {
  files_.Clear();
  openStreams_ = 0;
  inTransaction_ = false;
  // The statements are finalized already; close_v2 would wait for any left.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status SqliteBackend::Classify(const std::exception& error) {
  if (const auto* e = dynamic_cast<const EngineError*>(&error)) {
    return Status(Code(e->result(), e->what()), e->what());
  }
  return Status(kEngineError, error.what());
}

void SqliteBackend::Exec(const std::string& sql, const std::vector<std::string>& binds) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt, nullptr);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
  if (rc != SQLITE_OK) Throw(rc);
  for (std::size_t i = 0; i < binds.size(); ++i) {
    rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), binds[i].data(),
                           static_cast<int>(binds[i].size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Throw(rc);
  }
  do {
    rc = sqlite3_step(stmt);
  } while (rc == SQLITE_ROW);
  if (rc != SQLITE_DONE) Throw(rc);
}

void SqliteBackend::Throw(int rc) const { throw EngineError(sqlite3_errmsg(db_), "", rc); }

}  // namespace sqlite
}  // namespace sstkez::db
