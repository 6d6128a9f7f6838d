// Small text helpers shared by every module.
#pragma once

#include <string>
#include <string_view>

namespace sstkez {

// Formats like printf with the classic "C" conventions and returns the text.
// Used for every message so that the German texts stay literal in the code.
std::string Format(const char* fmt, ...)
#if defined(__MINGW32__)  // MinGW's C++ runtime formats as C99 does, not as msvcrt
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Every character from "a" to "z" becomes its capital; everything else,
// letters outside ASCII included, stays as it is. Locale-independent.
void UpperCase(std::string& text);

// Turns a fixed relative path written with backslashes into the host's form.
std::string HostPath(std::string_view windowsPath);

// Removes trailing blanks and tabs in place.
void TrimRight(std::string& text);

// `text` with the value of every "password=" and "pwd=" setting (any case)
// replaced by "***": up to the next blank, ";" or "&", a quoted value ('...')
// or a braced value ({...}) whole; likewise the password of a URI's user
// part ("scheme://user:***@host"). For connection strings that may be logged.
std::string MaskSecrets(std::string_view text);

// Cuts a text to at most `capacity` characters (bytes).
inline std::string Cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, capacity));
}

}  // namespace sstkez
