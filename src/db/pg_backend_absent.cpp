// A build without libpq: no PostgreSQL service. Connect reports a "postgresql:"
// service as not supported by this build.
#include "db/pg_backend.h"

namespace sstkez::db::pg {

const soci::backend_factory* Factory() { return nullptr; }

std::optional<std::string> Sqlstate(const std::exception&) { return std::nullopt; }

bool ConnectionBad(soci::session&) { return false; }

long long BackendPid(soci::session&) { return -1; }

}  // namespace sstkez::db::pg
