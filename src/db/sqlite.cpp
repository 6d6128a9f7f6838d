// SQLite: an in-memory session with QVSYSTEM.db and the current tenant's file
// attached. The session's own statements (ATTACH, PRAGMA, the read
// transaction) go through SOCI; the queries run on the engine's statements,
// whose rows go straight into the output vectors.
#include <soci/sqlite3/soci-sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "db/backend.h"

namespace sstkez::db {
namespace {

using namespace sqlite_api;

struct SqliteStatement : EngineStatement {
  ~SqliteStatement() override { sqlite3_finalize(stmt); }
  sqlite3_stmt* stmt = nullptr;
  bool done = false;  // the last step reached the end of the rows
};

sqlite3_stmt* Handle(const Stmt& s) {
  const auto* native = static_cast<const SqliteStatement*>(s.engine.get());
  return native != nullptr ? native->stmt : nullptr;
}

void ResetEngineStatement(Stmt& s) {
  if (sqlite3_stmt* stmt = Handle(s)) sqlite3_reset(stmt);
}

[[noreturn]] void Throw(sqlite3* db, int rc) {
  throw soci::sqlite3_soci_error(sqlite3_errmsg(db), rc);
}

// One row's values into the outputs at `k`. Numbers are read from the
// engine's text of the value, so that every value reads as it did through
// SOCI (a REAL 0.1+0.2 has the text "0.3", and reads as 0.3).
void ReadRow(Stmt& s, sqlite3_stmt* stmt, std::size_t k) {
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const int column = static_cast<int>(i);
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) {
      s.indicators[i][k] = soci::i_null;
      continue;
    }
    s.indicators[i][k] = soci::i_ok;
    if (storage == SQLITE_INTEGER && s.columns[i].type != ColumnType::kText) {
      // An integer's text is its decimal digits, which read back as the
      // integer itself (and as the nearest double): no text is needed.
      const sqlite3_int64 integer = sqlite3_column_int64(stmt, column);
      if (s.columns[i].type == ColumnType::kInt) {
        s.intOut[i][k] = integer;
      } else {
        s.doubleOut[i][k] = static_cast<double>(integer);
      }
      continue;
    }
    if (storage == SQLITE_FLOAT && s.columns[i].type == ColumnType::kDouble) {
      // A whole number below 1e15 has the text "<digits>.0", which reads
      // back as the number itself (a negative zero's text is "0.0"); others
      // are read from their text.
      const double real = sqlite3_column_double(stmt, column);
      if (std::fabs(real) < 1e15 && std::trunc(real) == real) {
        s.doubleOut[i][k] = real == 0 ? 0.0 : real;
        continue;
      }
    }
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const char* text = raw != nullptr ? raw : "";
    switch (s.columns[i].type) {
      case ColumnType::kText:
        s.textOut[i][k].assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
        break;
      case ColumnType::kInt:
        s.intOut[i][k] = IntegerFrom(s, i, text);
        break;
      case ColumnType::kDouble:
        s.doubleOut[i][k] = RealFrom(s, i, text);
        break;
    }
  }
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
    sqlite3_busy_timeout(Db(), BusyTimeoutMs());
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

  void Prepare(Stmt& s) override {
    sqlite3* db = Db();
    auto native = std::make_unique<SqliteStatement>();
    const int rc = sqlite3_prepare_v2(db, s.sql.c_str(), static_cast<int>(s.sql.size() + 1),
                                      &native->stmt, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc);
    if (native->stmt == nullptr) throw soci::sqlite3_soci_error("empty statement", SQLITE_MISUSE);
    if (static_cast<std::size_t>(sqlite3_column_count(native->stmt)) < s.columns.size()) {
      throw soci::sqlite3_soci_error("the query returns fewer columns than it is read with",
                                     SQLITE_RANGE);
    }
    SizeInputs(s);
    s.engine = std::move(native);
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
    auto& native = static_cast<SqliteStatement&>(*s.engine);
    sqlite3* db = Db();
    sqlite3_reset(native.stmt);
    native.done = false;
    std::size_t t = 0, n = 0, d = 0;
    for (std::size_t i = 0; i < s.bindTypes.size(); ++i) {
      const int position = static_cast<int>(i + 1);
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::string>(s.bindTypes[i])) {
        const std::string& text = s.textBinds[t++];
        rc = sqlite3_bind_text(native.stmt, position, text.data(), static_cast<int>(text.size()),
                               SQLITE_STATIC);
      } else if (std::holds_alternative<long long>(s.bindTypes[i])) {
        rc = sqlite3_bind_int64(native.stmt, position, s.intBinds[n++]);
      } else {
        rc = sqlite3_bind_double(native.stmt, position, s.doubleBinds[d++]);
      }
      if (rc != SQLITE_OK) Throw(db, rc);
    }
    s.available = Step(s, native);
    s.lastBatch = native.done;
  }

  bool FetchBatch(Stmt& s) override {
    auto& native = static_cast<SqliteStatement&>(*s.engine);
    if (native.done) {
      s.available = 0;
      return false;
    }
    s.available = Step(s, native);
    return s.available > 0;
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
  sqlite3* Db() const {
    return static_cast<soci::sqlite3_session_backend*>(session->get_backend())->conn_;
  }

  // Reads up to a batch of rows into the outputs; their number.
  std::size_t Step(Stmt& s, SqliteStatement& native) {
    const std::size_t batch = BatchOf(s);
    ResizeOutputs(s, batch);
    std::size_t rows = 0;
    while (rows < batch) {
      const int rc = sqlite3_step(native.stmt);
      if (rc == SQLITE_DONE) {
        native.done = true;
        break;
      }
      if (rc != SQLITE_ROW) {
        native.done = true;
        Throw(Db(), rc);
      }
      ReadRow(s, native.stmt, rows++);
    }
    return rows;
  }

  std::string folder_;
  std::string attached_;  // alias of the attached tenant file
  int openStreams_ = 0;   // open stream cursors inside the read transaction
  bool inTransaction_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSqliteBackend() { return std::make_unique<SqliteBackend>(); }

}  // namespace sstkez::db
