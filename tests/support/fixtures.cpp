/*
 * Fills test databases with tenant and fixture rows, runs update writers and builds expected
 * lines. Rows of a tenant schema need its tables, so the schema is created before they are loaded.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "export/frame.h"
#include "export/output_file.h"

namespace sstkez::testing {

void AddTenant(TestDatabase& db, const std::string& licence, const std::string& number,
               const std::string& schema, const std::string& site, int kon, bool createSchema) {
  db.Exec("QVSYSTEM",
          Format("INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
                 "('%s','%s','%s','%s',%d);",
                 licence.c_str(), number.c_str(), schema.c_str(), site.c_str(), kon));
  if (createSchema) db.CreateTenantSchema(schema);
}

void LoadAllTypesFixture(TestDatabase& db) {
  db.Exec("QVSYSTEM", ReadFixture("all_types_system.sql"));
  for (const char* schema : {"M001", "M002"}) {
    db.CreateTenantSchema(schema);
    db.Exec(schema, ReadFixture("all_types_tenant.sql"));
  }
}

Result WriteUpdate(ExportContext& ctx, const FileType& type, const std::string& selection) {
  const Result result = WriteUpdateFile(ctx, type, selection);
  // Runs after a failed write too, so a test can find the update file a failed writer left.
  EXPECT_TRUE(PublishUpdateFiles(ctx));
  return result;
}

std::string Line(std::initializer_list<std::pair<std::string_view, std::size_t>> fields) {
  std::string line;
  for (const auto& [value, width] : fields) {
    line += value;
    // The sizes are unsigned, so the test keeps the subtraction from wrapping. {"T1", 4} gives
    // "T1" and two blanks.
    if (value.size() < width) line += Blanks(width - value.size());
  }
  return line + "x\r\n";
}

}  // namespace sstkez::testing
