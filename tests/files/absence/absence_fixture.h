// The table of record cases shared by the absence file tests (MST, MDT):
// each case writes the file on a fresh installation of its own.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "export/file_type.h"
#include "export/frame.h"
#include "support/fixtures.h"
#include "support/test_db.h"

namespace sstkez::testing {

// The rows a case adds to the base rows of both schemas and the records they
// give.
template <typename Line>
struct RecordCase {
  const char* name;
  std::string system;  // QVSYSTEM, after the base rows
  std::string tenant;  // tenant schema M001, after the base rows
  std::vector<Line> expected;
};

// The full file of `type` written on a fresh installation of `kind`:
// QVSYSTEM with `system`, the tenant schema M001 with `tenant`. Empty when
// the writer fails.
inline std::string WriteOnFresh(EngineKind kind, const FileType& type, const std::string& fileName,
                                const std::string& system, const std::string& tenant) {
  auto db = TestDatabase::Create(kind);
  db->Exec("QVSYSTEM", system);
  db->CreateTenantSchema("M001");
  db->Exec("M001", tenant);
  Harness h(*db);
  const std::string path = h.Output(fileName);
  const Result result = WriteFile(h.ctx, type);
  EXPECT_EQ(result, Result::kDone) << h.AllMessages();
  return result == Result::kDone ? Harness::ReadFile(path) : std::string();
}

// Every case on a fresh installation: the file equals `lines` of its
// expected records.
template <typename Line, typename Lines>
void ExpectRecordCases(EngineKind kind, const FileType& type, const std::string& fileName,
                       const std::string& systemBase, const std::string& tenantBase,
                       std::span<const RecordCase<Line>> cases, Lines lines) {
  for (const RecordCase<Line>& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteOnFresh(kind, type, fileName, systemBase + c.system, tenantBase + c.tenant),
              lines(c.expected));
  }
}

}  // namespace sstkez::testing
