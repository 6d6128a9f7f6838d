// Console output of Windows-1252 text, one file per host (console_posix.cpp,
// console_windows.cpp).
#pragma once

#include <string>
#include <string_view>

namespace sstkez {

// Sets the console up for Windows-1252 text while it lives (on Windows the
// output code page of a console, restored afterwards; elsewhere the locale's
// character set is read from the environment).
class ConsoleText {
 public:
  ConsoleText();
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

  // `cp1252` as the console can show it: the bytes themselves where the
  // console takes Windows-1252, UTF-8 in a UTF-8 locale, and "?" for each
  // character the console's character set lacks.
  std::string Show(std::string_view cp1252) const;

 private:
  enum class Target { kCp1252, kUtf8, kLatin1, kAscii };
  Target target_ = Target::kAscii;
#ifdef _WIN32
  unsigned previousCodePage_ = 0;  // the console's, restored at the end
#endif
};

// Standard output without the C runtime's line-end translation (Windows'
// text mode writes each line feed as CR LF), so that a text that brings its
// own CR LF is written as it is. Nothing to do elsewhere.
void BinaryStandardOutput();

}  // namespace sstkez
