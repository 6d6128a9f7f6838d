// SQLite: an in-memory session with QVSYSTEM.db and the current tenant's file
// attached (files.h), on the engine's own interface. Queries run on prepared
// engine statements whose rows go straight into the output vectors; streams
// read inside one read transaction.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/backend.h"
#include "db/sqlite/files.h"

namespace sstkez::db::sqlite {

class SqliteBackend : public Backend {
 public:
  ~SqliteBackend() override;

  Engine engine() const override { return Engine::kSqlite; }
  bool Connected() const override { return db_ != nullptr; }

  // connection.cpp
  Status Connect(const std::string& user, const std::string& password,
                 const std::string& target) override;
  std::string InitialSchema() const override { return "QVSYSTEM"; }
  Status SetSchema(const std::string& schema, const std::string& upper,
                   Statements& statements) override;
  void Disconnect() override;
  Status Classify(const std::exception& error) override;
  // Kept within one tenant: a download job's writers prepare the same
  // statements for every control area.
  bool KeepsPrepared() const override { return true; }
  bool KeepsPreparedAcrossSchemas() const override { return false; }

  // statements.cpp
  void Prepare(Stmt& s) override;
  void Open(Stmt& s) override;
  bool FetchBatch(Stmt& s) override;
  void Close(Stmt& s) override;
  void Reset(Stmt& s) override;

 private:
  // Runs a statement of the session's own (no rows) with text bind values.
  void Exec(const std::string& sql, const std::vector<std::string>& binds = {});
  [[noreturn]] void Throw(int rc) const;
  // Reads up to a batch of rows of `s` into its outputs; their number.
  std::size_t Step(Stmt& s);

  sqlite3* db_ = nullptr;
  Files files_{4096};
  int openStreams_ = 0;  // open stream cursors inside the read transaction
  bool inTransaction_ = false;
};

}  // namespace sstkez::db::sqlite
