// A build without libpq (as on Windows, where PostgreSQL is reached through
// ODBC) has no native PostgreSQL backend.
#include "db/backend.h"

namespace sstkez::db {

std::unique_ptr<Backend> MakePostgresqlBackend() { return nullptr; }

}  // namespace sstkez::db
