/*
 * Turns five macros into strings; the build must define each one, or this does not compile.
 */
#include "support/paths.h"

namespace sstkez::testing {

std::string FixtureDir() { return SSTKEZ_FIXTURE_DIR; }
std::string FuzzCorpusDir() { return SSTKEZ_FUZZ_CORPUS; }
std::string SstkezBinary() { return SSTKEZ_BINARY; }
std::string IniBinary() { return SSTKEZ_INI_BINARY; }
std::string ViewBinary() { return SSTKEZ_VIEW_BINARY; }

}  // namespace sstkez::testing
