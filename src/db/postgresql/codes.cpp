/*
 * Maps a SQLSTATE to a status by its full text first, then by its two-character class, and
 * otherwise folds the class into a number below kEngineError.
 */
#include "db/postgresql/codes.h"

#include <cctype>
#include <map>

#include "db/status.h"

namespace sstkez::db::postgresql {

long Code(const std::string& state) {
  static const std::map<std::string, long> exact = {
      {"42P01", kTableMissing},   {"3F000", kTableMissing},   {"42703", kInvalidIdentifier},
      {"42601", kSyntaxError},    {"28P01", kLoginDenied},    {"28000", kLoginDenied},
      {"57P01", kConnectionLost}, {"57P02", kConnectionLost}, {"57P03", kConnectionLost},
      {"21000", kTooManyRows},
  };
  if (auto it = exact.find(state); it != exact.end()) return it->second;
  // Also catches the "08000" that Failure() supplies when the connection is gone.
  if (state.rfind("08", 0) == 0) return kConnectionLost;
  if (state.rfind("22", 0) == 0) return kInvalidNumber;
  // Unmapped: the class digits identify the error family.
  long klass = 0;
  // Classes with a letter, and the blanks Failure() supplies, keep class 0.
  if (state.size() >= 2 && std::isdigit(static_cast<unsigned char>(state[0])) &&
      std::isdigit(static_cast<unsigned char>(state[1]))) {
    klass = (state[0] - '0') * 10 + (state[1] - '0');
  }
  // "23505" and "23503" both give kEngineError - 123.
  return kEngineError - 100 - klass;
}

}  // namespace sstkez::db::postgresql
