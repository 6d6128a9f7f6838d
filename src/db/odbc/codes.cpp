// ODBC failures to statuses: by SQLSTATE, and by the engine's own codes
// where the driver passes them through.
#include "db/postgresql/codes.h"

#include <cctype>
#include <string>

#include "db/odbc/odbc.h"
#include "db/sqlite/codes.h"
#include "db/status.h"

namespace sstkez::db {

long OdbcStateCode(const std::string& state) {
  if (state.rfind("08", 0) == 0) return kConnectionLost;
  if (state == "28000") return kLoginDenied;
  if (state == "42S02") return kTableMissing;
  if (state == "42S22") return kInvalidIdentifier;
  if (state == "42000") return kSyntaxError;
  if (state.rfind("22", 0) == 0) return kInvalidNumber;
  if (state == "IM002" || state == "IM003") return kBadConnectSetting;
  return kEngineError;
}

long OdbcCode(Engine engine, const std::string& state, long native, const std::string& text) {
  switch (engine) {
    case Engine::kOracle:
      // Oracle's driver reports the ORA number as the native code: that
      // number is the status operators know (ORA-00942 is -942).
      if (native > 0) return -native;
      break;
    case Engine::kPostgresql:
      // psqlODBC passes the server's SQLSTATE through; the driver's own
      // states (08S01, HY000, ...) fall to the general table below.
      if (state.size() == 5 && std::isdigit(static_cast<unsigned char>(state[0])) &&
          std::isdigit(static_cast<unsigned char>(state[1]))) {
        return postgresql::Code(state);
      }
      break;
    case Engine::kSqlite:
      // Every SQLite error is HY000 with SQLite's result code as native code.
      if (state == "HY000" && native > 0) return sqlite::Code(static_cast<int>(native), text);
      break;
  }
  return OdbcStateCode(state);
}
}  // namespace sstkez::db
