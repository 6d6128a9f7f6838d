// A build without libpq (as on Windows, where PostgreSQL is reached through
// ODBC) has no native PostgreSQL backend.
#include "db/backend.h"

namespace sstkez::db {

std::unique_ptr<Backend> MakePostgresqlBackend(std::string& error) {
  error = "database service not supported by this build: postgresql";
  return nullptr;
}

}  // namespace sstkez::db
