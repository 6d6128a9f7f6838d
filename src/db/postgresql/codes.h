// PostgreSQL's errors as statuses, for the native backend and for PostgreSQL
// reached through ODBC.
#pragma once

#include <string>

namespace sstkez::db::postgresql {

// The status of a SQLSTATE.
long Code(const std::string& sqlstate);

}  // namespace sstkez::db::postgresql
