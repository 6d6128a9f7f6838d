// SQLite's errors as statuses, for the native backend and for SQLite reached
// through ODBC.
#pragma once

#include <string>

namespace sstkez::db::sqlite {

long Code(int result, const std::string& message);

}  // namespace sstkez::db::sqlite
