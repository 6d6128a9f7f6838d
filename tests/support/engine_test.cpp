#include "support/engine_test.h"

namespace sstkez::testing {

void ExpectSameOnAllEngines(const std::map<std::string, std::string>& results) {
  ASSERT_FALSE(results.empty());
  const auto& [firstName, first] = *results.begin();
  for (const auto& [name, result] : results) {
    EXPECT_EQ(result, first) << name << " differs from " << firstName;
  }
}

}  // namespace sstkez::testing
