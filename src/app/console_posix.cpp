#include <langinfo.h>

#include <clocale>
#include <string>

#include "app/console.h"
#include "db/encoding.h"

namespace sstkez {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

ConsoleText::ConsoleText() {
  // Only the character set: numbers keep the "C" conventions.
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = Upper(nl_langinfo(CODESET));
  if (codeset == "UTF-8" || codeset == "UTF8") {
    target_ = Target::kUtf8;
  } else if (codeset == "CP1252" || codeset == "WINDOWS-1252") {
    target_ = Target::kCp1252;
  } else if (codeset.starts_with("ISO-8859-")) {
    target_ = Target::kLatin1;
  } else {
    target_ = Target::kAscii;
  }
}

ConsoleText::~ConsoleText() = default;

std::string ConsoleText::Show(std::string_view cp1252) const {
  switch (target_) {
    case Target::kUtf8:
      return db::Cp1252ToUtf8(cp1252);
    case Target::kCp1252:
      return std::string(cp1252);
    case Target::kLatin1:
    case Target::kAscii: {
      // ISO-8859 shares Windows-1252's letters from 0xA0 on (nearly: the
      // euro sign and a few letters differ in -15), not the range 0x80-0x9F.
      std::string shown(cp1252);
      for (char& c : shown) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && (target_ == Target::kAscii || u < 0xA0)) c = '?';
      }
      return shown;
    }
  }
  return std::string(cp1252);
}

void BinaryStandardOutput() {}

}  // namespace sstkez
