#include "db/sqlite/codes.h"

#include "db/status.h"

namespace sstkez::db::sqlite {

// The result code does not tell a missing table from other errors; the text
// tells the kind.
long Code(int result, const std::string& message) {
  if (message.find("no such table") != std::string::npos) return kTableMissing;
  if (message.find("no such column") != std::string::npos) return kInvalidIdentifier;
  if (message.find("syntax error") != std::string::npos) return kSyntaxError;
  if (message.find("unknown database") != std::string::npos) return kTableMissing;
  return kEngineError - result;
}

}  // namespace sstkez::db::sqlite
