#include "base/text.h"

#include <cctype>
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

namespace sstkez {

std::string MaskSecrets(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  auto startsHere = [&](std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(text[i + k])) != word[k]) return false;
    }
    // Only a whole setting name: not the end of a longer word.
    return i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
  };
  while (i < text.size()) {
    if (text.compare(i, 3, "://") == 0) {
      // A URI's user part: "user:password@" before the host.
      out.append("://");
      i += 3;
      const std::size_t end = text.find_first_of("/?# \t", i);
      const std::size_t at = text.rfind('@', end == std::string_view::npos ? text.size() : end);
      if (at != std::string_view::npos && at >= i) {
        const std::size_t colon = text.find(':', i);
        if (colon < at) {
          out.append(text.substr(i, colon + 1 - i)).append("***");
          i = at;
        }
      }
      continue;
    }
    std::size_t nameLength = 0;
    if (startsHere("password=")) nameLength = 9;
    if (startsHere("pwd=")) nameLength = 4;
    if (nameLength == 0) {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, nameLength));
    i += nameLength;
    if (i < text.size() && (text[i] == '\'' || text[i] == '{')) {
      const char close = text[i] == '{' ? '}' : '\'';
      for (++i; i < text.size() && text[i] != close; ++i) {
        if (close == '\'' && text[i] == '\\') ++i;  // an escaped character
      }
      if (i < text.size()) ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != ';' && text[i] != '&' &&
             text[i] != '\t' && text[i] != '"') {
        ++i;
      }
    }
    out += "***";
  }
  return out;
}

}  // namespace sstkez
