// The schema switch of PostgreSQL, for the native backend and for PostgreSQL
// reached through ODBC.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/status.h"

namespace sstkez::db::postgresql {

// Runs one statement with text bind values on the connection; the first
// value of its first row.
using Query =
    std::function<std::string(const std::string& sql, const std::vector<std::string>& binds)>;

// Makes `schema` (a plain identifier) the search path; kInvalidSchemaName
// when no such schema exists.
Status SwitchSchema(const std::string& schema, const Query& run);

}  // namespace sstkez::db::postgresql
