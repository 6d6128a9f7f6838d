// Conversion between the engines' UTF-8 and the Windows-1252 text of the
// interface files.
#pragma once

#include <string>
#include <string_view>

namespace sstkez::db {

// UTF-8 to Windows-1252; characters Windows-1252 lacks, and malformed
// sequences, become "?".
std::string Utf8ToCp1252(std::string_view utf8);
// The same into `out`, reusing its storage.
void Utf8ToCp1252(std::string_view utf8, std::string& out);

// Windows-1252 to UTF-8. The five undefined bytes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);
// The same into `out`, reusing its storage.
void Cp1252ToUtf8(std::string_view text, std::string& out);

}  // namespace sstkez::db
