// The native PostgreSQL backend is a module beside the program: loading it
// fails with a reason, and the program itself starts without libpq.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "db/backend.h"
#include "support/paths.h"

namespace sstkez::db {
namespace {

TEST(PostgresqlModuleTest, LoadsTheBackendOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::string file;
    bool loads;
    const char* reason;  // part of the error where it does not load
  };
  const Case cases[] = {
      {"the built module", PostgresqlModulePath(), true, ""},
      {"missing file", "/nonexistent/sstkez-postgresql.so", false,
       "cannot load the PostgreSQL backend: /nonexistent/sstkez-postgresql.so"},
      {"library without the entry point", "libm.so.6", false,
       "cannot load the PostgreSQL backend: libm.so.6 has no sstkez_postgresql_backend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::unique_ptr<Backend> backend = LoadPostgresqlModule(c.file, error);
    EXPECT_EQ(backend != nullptr, c.loads);
    if (c.loads) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

// The dynamic loader lists what the program needs at start (as ldd does).
TEST(PostgresqlModuleTest, TheProgramStartsWithoutLibpq) {
  FILE* pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 '" + testing::SstkezBinary() + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listed;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) listed += buffer;
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_NE(listed.find("libsqlite3"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("libpq"), std::string::npos) << listed;
}

}  // namespace
}  // namespace sstkez::db
