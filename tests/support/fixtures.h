// Fixture rows and expected lines shared by the writer tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "export/file_type.h"
#include "support/test_db.h"

namespace sstkez::testing {

// A tenant of the tenant table (MNDKON 0 unless given); with `createSchema`
// its schema gets the tenant tables.
void AddTenant(TestDatabase& db, const std::string& licence, const std::string& number,
               const std::string& schema, const std::string& site = "1", int kon = 0,
               bool createSchema = false);

// The fixture that gives every file type and update file records: the rows
// of tests/fixtures/all_types_system.sql and, in tenant schemas M001 and
// M002, of all_types_tenant.sql.
void LoadAllTypesFixture(TestDatabase& db);

// An expected record line written out field by field, independent of the
// production layouts: each value followed by blanks up to the width given
// here, then "x" and CR LF. A value longer than its width is kept whole.
std::string Line(std::initializer_list<std::pair<std::string_view, std::size_t>> fields);

// Writes the update file of `type` for `selection` and puts it in place, as
// the selective job does at its end.
Result WriteUpdate(ExportContext& ctx, const FileType& type, const std::string& selection);

// `n` blanks.
inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace sstkez::testing
