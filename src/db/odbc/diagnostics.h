// An ODBC call's failure: the first diagnostic record of its handle.
#pragma once

#include <stdexcept>
#include <string>

#include "db/odbc/api.h"

namespace sstkez::db::odbc {

class Error : public std::runtime_error {
 public:
  Error(std::string state, long native, std::string text, const std::string& doing);
  const std::string& state() const { return state_; }
  long native() const { return native_; }
  const std::string& text() const { return text_; }

 private:
  std::string state_;
  long native_;
  std::string text_;
};

// The failure that `handle` (of `type`) reports, `doing` naming the call.
Error ErrorOf(SQLSMALLINT type, SQLHANDLE handle, const std::string& doing);

// Throws the handle's failure unless `rc` succeeded (SQL_NO_DATA counts as
// success: the caller tells it apart).
inline void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* doing) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw ErrorOf(type, handle, doing);
}

}  // namespace sstkez::db::odbc
