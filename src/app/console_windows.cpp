#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/console.h"

namespace sstkez {

ConsoleText::ConsoleText() {
  // A console gets code page 1252 while the program runs; redirected output
  // gets the file's bytes as they are.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    previousCodePage_ = GetConsoleOutputCP();
    if (previousCodePage_ != 1252) SetConsoleOutputCP(1252);
  }
  target_ = Target::kCp1252;
}

ConsoleText::~ConsoleText() {
  if (previousCodePage_ != 0 && previousCodePage_ != 1252) SetConsoleOutputCP(previousCodePage_);
}

std::string ConsoleText::Show(std::string_view cp1252) const { return std::string(cp1252); }

void BinaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace sstkez
