// The statements name their bind values :name; each engine's interface wants
// them by position.
#pragma once

#include <string>
#include <string_view>

namespace sstkez::db {

enum class PlaceholderStyle {
  kQuestionMark,  // ?, ?, ... (ODBC)
  kDollarNumber,  // $1, $2, ... (libpq)
};

// `sql` with its placeholders :name written in `style`, in order of
// appearance; quoted texts and names and "::" casts stay as they are.
std::string PositionalPlaceholders(std::string_view sql, PlaceholderStyle style);

}  // namespace sstkez::db
