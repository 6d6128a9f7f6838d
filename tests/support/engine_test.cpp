/*
 * Compares each engine's result with the first in name order and names both engines where they
 * differ.
 */
#include "support/engine_test.h"

namespace sstkez::testing {

void ExpectSameOnAllEngines(const std::map<std::string, std::string>& results) {
  // Returns before begin() is dereferenced on an empty map.
  ASSERT_GE(results.size(), 2u) << "one engine only: skip the test instead "
                                   "(SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES)";
  const auto& [firstName, first] = *results.begin();
  for (const auto& [name, result] : results) {
    EXPECT_EQ(result, first) << name << " differs from " << firstName;
  }
}

}  // namespace sstkez::testing
