// SQLite keeps a schema in a file of its own: QVSYSTEM.db, attached as
// qvsystem, and one file per tenant beside it, attached under the tenant's
// name while it is the current schema. The native backend and SQLite reached
// through ODBC switch schemas alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/status.h"

namespace sstkez::db::sqlite {

// Runs one statement with text bind values on the connection.
using Run = std::function<void(const std::string& sql, const std::vector<std::string>& binds)>;

class Files {
 public:
  // `cacheKiB`: page cache per attached file (0: the engine's default).
  explicit Files(int cacheKiB) : cacheKiB_(cacheKiB) {}

  // The folder that holds QVSYSTEM.db and the tenants' files.
  const std::string& folder() const { return folder_; }
  // Attaches `file` (in `folder`) as qvsystem.
  void AttachSystem(const std::string& folder, const std::string& file, const Run& run);
  // Detaches the tenant file attached before and attaches the one of
  // schema `upper` (none for QVSYSTEM); kInvalidSchemaName when it is missing.
  Status Switch(const std::string& upper, const Run& run);
  // Forgets the files of a connection that is gone.
  void Clear();

 private:
  void SetCache(const std::string& alias, const Run& run) const;

  int cacheKiB_;
  std::string folder_;
  std::string attached_;  // alias of the attached tenant file
};

}  // namespace sstkez::db::sqlite
