// The client's ties to SOCI's PostgreSQL backend and libpq. A build without
// libpq (SSTKEZ_WITH_POSTGRESQL off, as on Windows, where PostgreSQL is
// reached through ODBC) links pg_backend_absent.cpp instead of pg_backend.cpp.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace soci {
class session;
class backend_factory;
}  // namespace soci

namespace sstkez::db::pg {

// Returns SOCI's PostgreSQL backend factory; nullptr in a build without it.
const soci::backend_factory* Factory();

// Returns the SQLSTATE of `error` when it is an error of the PostgreSQL
// backend; std::nullopt for any other error and in a build without it.
std::optional<std::string> Sqlstate(const std::exception& error);

// Returns true when libpq reports the session's connection as broken.
// REQUIRES: `session` was opened with Factory().
bool ConnectionBad(soci::session& session);

// Returns the server process id of the session's connection, -1 when unknown.
// REQUIRES: `session` was opened with Factory().
long long BackendPid(soci::session& session);

}  // namespace sstkez::db::pg
