// Base for tests that run the same body on every test engine.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "support/test_db.h"

namespace sstkez::testing {

class EngineTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override { db = TestDatabase::Create(GetParam()); }
  std::unique_ptr<TestDatabase> db;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<EngineKind>& info) {
  return EngineName(info.param);
}

#define SSTKEZ_ON_ALL_ENGINES(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::sstkez::testing::TestEngines()), \
                           ::sstkez::testing::EngineParamName)

// Runs `body` once per engine on a fresh installation and returns its results
// keyed by engine name; used to show that both engines give the same bytes.
template <class Body>
std::map<std::string, std::string> OnEachEngine(Body&& body) {
  std::map<std::string, std::string> results;
  for (EngineKind kind : TestEngines()) {
    auto db = TestDatabase::Create(kind);
    results[EngineName(kind)] = body(*db);
  }
  return results;
}

// Expects every engine's result to equal the first one's; fails when there
// are fewer than two (a comparison of one engine with itself proves nothing).
void ExpectSameOnAllEngines(const std::map<std::string, std::string>& results);

// Skips the calling test when fewer than two engines are configured, so that
// a comparison of the engines shows as skipped, not as passed.
#define SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES()                                                \
  if (::sstkez::testing::TestEngines().size() >= 2) {                                       \
  } else                                                                                    \
    GTEST_SKIP() << "compares the engines' bytes; only SQLite is configured (a PostgreSQL " \
                    "server in SSTKEZ_TEST_PG, ODBC in SSTKEZ_TEST_ODBC_SQLITE)"

}  // namespace sstkez::testing
