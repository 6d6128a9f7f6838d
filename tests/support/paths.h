// Where the programs under test and the source tree's test data lie. The
// build sets them for paths.cpp alone, so that every other test file
// compiles the same in any checkout (and a compiler cache hits across them).
#pragma once

#include <string>

namespace sstkez::testing {

std::string FixtureDir();     // tests/fixtures of the source tree
std::string FuzzCorpusDir();  // fuzz/corpus of the source tree
std::string SstkezBinary();   // the built programs
std::string IniBinary();
std::string ViewBinary();

}  // namespace sstkez::testing
