/*
 * Rewrites named placeholders by position in one pass, tracking only whether it is inside quotes.
 */
#include "db/placeholders.h"

#include <cctype>

namespace sstkez::db {

namespace {

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

std::string PositionalPlaceholders(std::string_view sql, PlaceholderStyle style) {
  std::string out;
  out.reserve(sql.size() + 8);
  int next = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      // A doubled quote closes and at once reopens the text, so it needs no case of its own.
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out += "::";
      ++i;
      continue;
    } else if (c == ':' && i + 1 < sql.size() && NameChar(sql[i + 1])) {
      while (i + 1 < sql.size() && NameChar(sql[i + 1])) ++i;
      // Names are not compared: ":id, :id" becomes "$1, $2" and needs two values.
      ++next;
      if (style == PlaceholderStyle::kQuestionMark) {
        out += '?';
      } else {
        out += '$';
        out += std::to_string(next);
      }
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace sstkez::db
