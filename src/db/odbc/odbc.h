// The ODBC backend's own texts and codes: connection strings and the
// statuses of ODBC failures.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/dialect.h"

namespace sstkez::db {

// ODBC connection strings. Attributes as key and value, braces
// removed; keys compare without case.
std::vector<std::pair<std::string, std::string>> OdbcAttributes(std::string_view conn);
bool OdbcHasAttribute(std::string_view conn, std::string_view key);
// `conn` with `key`=`value` appended.
std::string AppendOdbcAttribute(std::string conn, std::string_view key, std::string_view value);
// A value as a connection string holds it: in braces when it has ";", "{",
// "}", "=" or edge spaces, or is empty.
std::string OdbcValue(std::string_view value);
// `odbc:` form: the string as given, UID and PWD added when it has neither.
std::string OdbcConnectionString(const std::string& target, const std::string& user,
                                 const std::string& password);
// Oracle service name: Driver={driver};DBQ=service;UID=user;PWD=password.
std::string OracleConnectionString(const std::string& driver, const std::string& service,
                                   const std::string& user, const std::string& password);
// NLS_LANG with the installation's language and territory and the UTF-8
// character set (`current` may be null).
std::string OracleUtf8NlsLang(const char* current);
// The status of an ODBC error on a connection to `engine`.
long OdbcStateCode(const std::string& sqlstate);
long OdbcCode(Engine engine, const std::string& sqlstate, long native, const std::string& text);

}  // namespace sstkez::db
