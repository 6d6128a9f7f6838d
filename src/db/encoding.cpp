/*
 * Converts text between UTF-8 and Windows-1252 in both directions, one character at a time after a
 * leading ASCII run. The forms that return a string call those that fill `out`, and both
 * directions share one table for the bytes 0x80 to 0x9F. What has no counterpart is replaced, not
 * reported, so a round trip can lose characters.
 */
#include "db/encoding.h"

#include <array>
#include <cstdint>

namespace sstkez::db {
namespace {

// Code points of the bytes 0x80..0x9F; 0 where Windows-1252 defines none.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char FromCodePoint(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Three bytes are enough: the callers pass at most 0xFFFD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  Utf8ToCp1252(utf8, out);
  return out;
}

// `utf8` must not view `out`'s own storage, which is overwritten while the input is still being
// read.
void Utf8ToCp1252(std::string_view utf8, std::string& out) {
  // Most texts are plain ASCII: copied whole.
  std::size_t i = 0;
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  out.assign(utf8.substr(0, i));
  if (i == utf8.size()) return;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      // A stray continuation byte, or a lead of 0xF8 and above, costs one "?" and one byte.
      out += '?';
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < length && i + k < utf8.size(); ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (k < length) {
      out += '?';
      // Skips only the bytes that fitted, so the one that broke the sequence is read afresh: E2 82
      // 41 gives "?A".
      i += k;
      continue;
    }
    // E2 82 AC gives 0x20AC, found at table index 0, so byte 0x80.
    out += FromCodePoint(cp);
    i += length;
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  Cp1252ToUtf8(text, out);
  return out;
}

void Cp1252ToUtf8(std::string_view text, std::string& out) {
  // Most texts are plain ASCII: copied whole.
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  out.assign(text.substr(0, i));
  if (i == text.size()) return;
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i];
    } else if (byte < 0xA0) {
      const std::uint16_t cp = kHigh[byte - 0x80];
      AppendUtf8(out, cp == 0 ? 0xFFFD : cp);
    } else {
      // From 0xA0 up the byte equals its code point: E4 becomes C3 A4.
      AppendUtf8(out, byte);
    }
  }
}

}  // namespace sstkez::db
