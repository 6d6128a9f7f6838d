#include "base/text.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace sstkez {

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  return out;
}

void UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string HostPath(std::string_view windowsPath) {
  std::string out(windowsPath);
  const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  for (char& c : out) {
    if (c == '\\') c = sep;
  }
  return out;
}

void TrimRight(std::string& text) {
  const auto end = text.find_last_not_of(" \t");
  text.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace sstkez
