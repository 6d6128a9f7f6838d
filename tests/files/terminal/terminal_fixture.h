// Fixture rows shared by the terminal control file tests: one control area
// with its calendar, weekday rows and time zones.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "export/file_type.h"
#include "export/frame.h"
#include "export/layout.h"
#include "support/fixtures.h"
#include "support/test_db.h"

namespace sstkez::testing {

// Control area A1 (calendar 1, class K1). Window days with weekday number and
// day type: today 5/1, today+1 6/2, today+2 7/4, today+3 1/3; the weekday
// numbers deliberately do not follow the dates. Yesterday (4) and today+7 (2)
// lie outside the window. Time zones: Z0 1500-1600, Z1 0730-1200, Z2
// 1300-2400, Z3 without from-time, Z4 status 4, Z5 status 8.
inline constexpr const char* kTerminalBase = R"(
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A1', 1, 'K1', NULL);
INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP) VALUES
  (1, {TODAY}, 1), (1, {TODAY+1}, 2), (1, {TODAY+2}, 4), (1, {TODAY+3}, 3),
  (1, {TODAY-1}, 1), (1, {TODAY+7}, 1);
INSERT INTO QVS133BAK (BAKDTM, BAKWTG) VALUES
  ({TODAY}, 5), ({TODAY+1}, 6), ({TODAY+2}, 7), ({TODAY+3}, 1), ({TODAY-1}, 4), ({TODAY+7}, 2);
INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA) VALUES
  ('Z0', 900, 960, NULL), ('Z1', 450, 720, NULL), ('Z2', 780, 1440, 0), ('Z3', NULL, 600, NULL),
  ('Z4', 0, 60, 4), ('Z5', 60, 119, 8);
)";

// A full-file case of a terminal control file: the rows added to
// kTerminalBase (QVSYSTEM) and the whole file they give.
struct FullFileCase {
  const char* name;
  std::string rows;
  std::string expected;
};

// Every case on a fresh installation of `kind`: the full file of `type`
// equals the case's, every record ends in "x" CR LF, with the opening and
// final lines.
inline void ExpectFullFileCases(EngineKind kind, const FileType& type, const std::string& fileName,
                                std::span<const FullFileCase> cases) {
  const std::size_t recordBytes = RecordLength(type.layout) + 2;
  for (const FullFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = TestDatabase::Create(kind);
    db->Exec("QVSYSTEM", kTerminalBase);
    if (!c.rows.empty()) db->Exec("QVSYSTEM", c.rows);
    Harness h(*db);
    const std::string path = h.Output(fileName);
    ASSERT_EQ(WriteFile(h.ctx, type), Result::kDone) << h.AllMessages();
    const std::string file = Harness::ReadFile(path);
    EXPECT_EQ(file, c.expected);
    for (std::size_t pos = 0; pos < file.size(); pos += recordBytes) {
      EXPECT_EQ(file.substr(pos + recordBytes - 3, 3), "x\r\n");
    }
    EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");
    EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
  }
}

// An expression that fails at run time, on the row where it is evaluated,
// with `textColumn` holding a value that is neither JSON nor a number.
inline std::string FailingExpr(EngineKind kind, const std::string& textColumn) {
  if (SqlEngine(kind) == db::Engine::kSqlite) return "json(" + textColumn + ")";
  return "CAST(CAST(" + textColumn + " AS TEXT) || 'x' AS INTEGER)";
}

// Replaces table `table` by a view whose column `column` fails for the rows
// matching `condition`.
inline std::string FailingView(EngineKind kind, const std::string& table,
                               const std::string& columns, const std::string& column,
                               const std::string& condition, const std::string& textColumn) {
  return "ALTER TABLE " + table + " RENAME TO " + table + "_DATA; CREATE VIEW " + table +
         " AS SELECT " + columns + ", CASE WHEN " + condition + " THEN " +
         FailingExpr(kind, textColumn) + " ELSE " + column + " END AS " + column + " FROM " +
         table + "_DATA;";
}

}  // namespace sstkez::testing
