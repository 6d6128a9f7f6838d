/*
 * Checks the tenant master export, which reads a single table in the QVSYSTEM schema and needs no
 * tenant schemas. Rows are inserted with plain SQL, WriteFile runs through a Harness, and the file
 * and the logged messages are compared with fixed expectations. Besides the normal record layout,
 * the tests cover an empty table, conversion to Windows-1252, and two database errors that end
 * differently: one when the cursor is opened, one in the middle of fetching.
 */
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "db/dialect.h"
#include "files/master/mnd.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// Number 1 appears twice with identical values and must give one record. The rows with a NULL
// schema or with 1 in the last column must still be exported, and the date appears with a time,
// without one, and as NULL.
constexpr const char* kTenants = R"(
INSERT INTO QVS112MND VALUES ('L1','2','Zweite GmbH','1','2024-03-07 06:15:02','admin','M002','60714',0);
INSERT INTO QVS112MND VALUES ('L1','1','Erste AG','0','2024-03-07','hans','M001','1000',0);
INSERT INTO QVS112MND VALUES ('L1','1','Erste AG','0','2024-03-07','hans','M001','1000',0);
INSERT INTO QVS112MND VALUES ('L2','3',NULL,NULL,NULL,'x','M003','1',1);
INSERT INTO QVS112MND VALUES ('L3','4','Ohne Schema','0','2023-12-31 23:59:59',NULL,NULL,'1',0);
)";

class MndTest : public EngineTest {};

// A date without a time is written as midnight, so '2024-03-07' becomes 20240307000000, while a
// NULL date leaves its 14 positions blank.
TEST_P(MndTest, WritesEveryTenantOnceOrderedByNumber) {
  db->Exec("QVSYSTEM", kTenants);
  Harness h(*db);
  const std::string path = h.Output("mndstamm.imp");
  ASSERT_EQ(WriteFile(h.ctx, mnd::kFileType), Result::kDone) << h.AllMessages();
  const std::string expected =
      testing::Line(
          {{"L1", 5}, {"1", 5}, {"Erste AG", 50}, {"0", 5}, {"20240307000000", 14}, {"hans", 50}}) +
      testing::Line({{"L1", 5},
                     {"2", 5},
                     {"Zweite GmbH", 50},
                     {"1", 5},
                     {"20240307061502", 14},
                     {"admin", 50}}) +
      testing::Line({{"L2", 5}, {"3", 5}, {"", 50}, {"", 5}, {"", 14}, {"x", 50}}) +
      testing::Line(
          {{"L3", 5}, {"4", 5}, {"Ohne Schema", 50}, {"0", 5}, {"20231231235959", 14}, {"", 50}});
  EXPECT_EQ(Harness::ReadFile(path), expected);
  // Every record has its "x" at position 130.
  for (std::size_t pos = 0; pos < expected.size(); pos += 132) {
    EXPECT_EQ(expected.substr(pos + 129, 3), "x\r\n");
  }
  EXPECT_TRUE(h.Logged("Importdatei : " + path + " fuellen..."));
  EXPECT_TRUE(h.Logged("Import " + path + " fertig."));
}

TEST_P(MndTest, EmptyTableGivesEmptyFile) {
  Harness h(*db);
  const std::string path = h.Output("mnd.imp");
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // WriteFile runs. A run without rows must succeed and replace that text rather than leave it.
  std::ofstream(path) << "old content";
  ASSERT_EQ(WriteFile(h.ctx, mnd::kFileType), Result::kDone);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Harness::ReadFile(path), "");
}

TEST_P(MndTest, Windows1252KeepsTheRecordWidth) {
  db->Exec("QVSYSTEM",
           "INSERT INTO QVS112MND VALUES ('L1','1','M\xC3\xBCller \xE2\x82\xAC und \xE2\x98\x83',"
           "'0',NULL,NULL,'M001','1',0);");
  Harness h(*db);
  const std::string path = h.Output("mnd.imp");
  ASSERT_EQ(WriteFile(h.ctx, mnd::kFileType), Result::kDone);
  const std::string line = Harness::ReadFile(path);
  // The name is 19 bytes in UTF-8 but 14 after conversion, so padding has to be counted on the
  // converted text: 14 + 36 = 50. The euro sign becomes the single byte 0x80, and the snowman,
  // which Windows-1252 lacks, becomes a question mark. Offset 10 skips the two leading fields of
  // 5.
  EXPECT_EQ(line.substr(10, 50), std::string("M\xFCller \x80 und ?") + std::string(36, ' '));
  EXPECT_EQ(line.size(), 132u);
}

TEST_P(MndTest, DatabaseFailures) {
  db->Exec("QVSYSTEM", kTenants);
  {
    // The table is gone: the open fails, the file stays empty, no closing line.
    db->Exec("QVSYSTEM", "DROP TABLE QVS112MND;");
    Harness h(*db);
    const std::string path = h.Output("mnd.imp");
    EXPECT_EQ(WriteFile(h.ctx, mnd::kFileType), Result::kDbFailed);
    EXPECT_EQ(h.messages.at(1),
              Format("Fehler in Fkt. SQLOpen112Mnd(). RC: %ld", db::kTableMissing));
    // rfind with start position 0 can only match at the beginning, which makes this a prefix test;
    // the rest of the text comes from the database and differs by engine.
    EXPECT_EQ(h.messages.at(2).rfind("Datenbankmeldung: ", 0), 0u) << h.AllMessages();
    EXPECT_EQ(h.messages.size(), 3u);
    EXPECT_EQ(Harness::ReadFile(path), "");
  }
}

TEST_P(MndTest, FetchErrorKeepsTheRecordsBeforeIt) {
  // 1200 tenants; the name of tenant 1100 fails when the engine reads it,
  // after the cursor has been opened.
  const bool sqlite = testing::SqlEngine(GetParam()) == db::Engine::kSqlite;
  // Numbers are padded to four digits so that text order equals numeric order: 7 becomes '0007',
  // and '1100' sorts after '0999'.
  const std::string number = sqlite ? "substr('0000' || i, -4)" : "lpad(CAST(i AS TEXT), 4, '0')";
  // The data table is renamed and a view takes its name, so the export reads the view unknowingly.
  // CASE evaluates the failing expression for number 1100 alone: 'Name' is not valid JSON for
  // SQLite, and 'Namex' is not an integer for PostgreSQL.
  db->Exec(
      "QVSYSTEM",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
      "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDKON) SELECT 'L', " +
          number +
          ", 'Name', 0 FROM n;"
          "CREATE INDEX MND_NUM ON QVS112MND (MNDNUM);"
          "ALTER TABLE QVS112MND RENAME TO QVS112MND_DATA;"
          "CREATE VIEW QVS112MND AS SELECT MNDLIZ, MNDNUM, MNDSTA, MNDDAT, MNDERF, MNDSCH, "
          "MNDSTO, MNDKON, CASE WHEN MNDNUM = '1100' THEN " +
          std::string(sqlite ? "json(MNDNA1)" : "CAST(CAST(MNDNA1 || 'x' AS INTEGER) AS VARCHAR)") +
          " ELSE MNDNA1 END AS MNDNA1 FROM QVS112MND_DATA;");
  Harness h(*db);
  const std::string path = h.Output("mnd.imp");
  EXPECT_EQ(WriteFile(h.ctx, mnd::kFileType), Result::kDbFailed) << h.AllMessages();
  ASSERT_GE(h.messages.size(), 4u) << h.AllMessages();
  EXPECT_EQ(h.messages[1].rfind("Fehler in Fkt. SQLFetch112Mnd(). RC: -", 0), 0u)
      << h.AllMessages();
  EXPECT_EQ(h.messages[2].rfind("Datenbankmeldung: ", 0), 0u);
  EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
  // SQLite reads the distinct rows as it goes, so the first batch is written;
  // PostgreSQL sorts them all before the first fetch and fails there.
  const std::string content = h.discarded;
  EXPECT_FALSE(std::filesystem::exists(path));
  if (sqlite) {
    EXPECT_GE(content.size(), 1000u * 132u);
  }
  // At most 1099 records can precede the failing one, and the remainder check below shows that no
  // record was cut off halfway.
  EXPECT_LT(content.size(), 1100u * 132u);
  EXPECT_EQ(content.size() % 132, 0u);
}

SSTKEZ_ON_ALL_ENGINES(MndTest);

}  // namespace
}  // namespace sstkez
