#include "db/odbc/diagnostics.h"

#include <utility>

namespace sstkez::db::odbc {

Error::Error(std::string state, long native, std::string text, const std::string& doing)
    : std::runtime_error("Error " + doing + ": " + text + " (SQL state " + state + ")"),
      state_(std::move(state)),
      native_(native),
      text_(std::move(text)) {}

Error ErrorOf(SQLSMALLINT type, SQLHANDLE handle, const std::string& doing) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc =
      SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  if (!SQL_SUCCEEDED(rc)) {
    // No record to read: a general warning without an engine text.
    return Error("01000", 0, "no diagnostic record", doing);
  }
  // A longer text arrives cut to the buffer.
  return Error(reinterpret_cast<const char*>(state), static_cast<long>(native),
               reinterpret_cast<const char*>(message), doing);
}

}  // namespace sstkez::db::odbc
