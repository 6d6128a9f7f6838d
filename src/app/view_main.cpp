/*
 * Hands the command line to RunView and returns its exit code, with console.Show as the text
 * conversion.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/view.h"

int main(int argc, char** argv) {
  // With argc 0 the range is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // CSV rows end in CR LF of their own.
  for (const std::string& arg : args) {
    if (arg == "--csv") sstkez::BinaryStandardOutput();
  }
  const sstkez::ConsoleText console;
  return sstkez::RunView(args, std::cout, std::cerr,
                         [&](std::string_view text) { return console.Show(text); });
}
