/*
 * Reaches through a SOCI session to libpq's own connection, for the state and process id that it
 * reports, and picks the SQLSTATE out of SOCI's PostgreSQL errors.
 */
#include "db/pg_backend.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace sstkez::db::pg {

const soci::backend_factory* Factory() { return soci::factory_postgresql(); }

std::optional<std::string> Sqlstate(const std::exception& error) {
  if (const auto* pgError = dynamic_cast<const soci::postgresql_soci_error*>(&error)) {
    return pgError->sqlstate();
  }
  return std::nullopt;
}

namespace {

PGconn* Conn(soci::session& session) {
  // The cast is unchecked: a session of another SOCI backend would be undefined behaviour here.
  auto* backend = static_cast<soci::postgresql_session_backend*>(session.get_backend());
  return backend != nullptr ? backend->conn_ : nullptr;
}

}  // namespace

bool ConnectionBad(soci::session& session) {
  PGconn* conn = Conn(session);
  return conn != nullptr && PQstatus(conn) == CONNECTION_BAD;
}

long long BackendPid(soci::session& session) {
  PGconn* conn = Conn(session);
  return conn != nullptr ? PQbackendPID(conn) : -1;
}

}  // namespace sstkez::db::pg
