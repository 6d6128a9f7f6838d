/*
 * Checks the cost-centre export against a database on each engine the suite is instantiated for. A
 * test adds tenant rows and per-schema cost centres, runs WriteFile through a Harness, and
 * compares the output byte for byte with records built by Record. For the field cases, one table
 * supplies both the inserted rows and the expected text, so input and expectation stay paired. The
 * other tests put several tenants into one file and make the second tenant fail, after which no
 * file may be left at the target path.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "files/master/kst.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::AddTenant;
using testing::EngineTest;
using testing::Harness;

// `values` goes into the statement as it stands, so callers pass SQL literals, quotes included, in
// the column order given here. That is how a case can supply NULL or a number as well as text.
void AddCostCentre(testing::TestDatabase& db, const std::string& schema,
                   const std::string& values) {
  db.Exec(schema, "INSERT INTO O1003KstStelle (KstNum, KstTxt, KstErf, KstApz, KstSta) VALUES (" +
                      values + ");");
}

// Tenant comes before licence here, as in the record, whereas AddTenant takes the licence first.
// Both are strings, so swapped arguments would still compile.
std::string Record(const std::string& number, const std::string& tenant, const std::string& licence,
                   const std::string& apz, const std::string& text, const std::string& changedBy) {
  return testing::Line(
      {{number, 30}, {tenant, 5}, {licence, 5}, {apz, 7}, {"", 7}, {text, 30}, {changedBy, 50}});
}

// One cost centre per case; `apz` and `text` are the expected field contents,
// an empty `number` marks a row that is left out.
struct Case {
  const char* name;
  const char* values;  // KstNum, KstTxt, KstErf, KstApz, KstSta
  const char* number;
  const char* apz;
  const char* text;
  const char* changedBy;
};

// Keep the rows in ascending KstNum: ExpectedFor joins the records in table order, while the
// export sorts by number. The vector is static because FillCases calls Cases() separately for
// rbegin() and rend(), and both iterators must belong to the same container.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"status NULL, apz 0", "'K01','Null','hans',0,NULL", "K01", "0", "Null", "hans"},
      {"status 4 left out", "'K02','Vier','x',1,4", "", "", "", ""},
      {"status 8 left out", "'K03','Acht','x',1,8", "", "", "", ""},
      {"other status written, apz NULL", "'K04','Eins','anna',NULL,1", "K04", "", "Eins", "anna"},
      {"trailing blanks and tab removed, leading kept", "'K05  ',' Text \t','erf \t ',12,0", "K05",
       "12", " Text", "erf"},
      {"negative apz", "'K06','','',-5,0", "K06", "-5", "", ""},
      {"seven digits fit", "'K07',NULL,NULL,1234567,0", "K07", "1234567", "", ""},
      {"eight digits do not fit", "'K08','a','b',12345678,0", "K08", "", "a", "b"},
      {"text cut to 30 before trimming", "'K09','TTTTTTTTTTTTTTTTTTTTTTTTTTTT  abcde','c',3,0",
       "K09", "3", "TTTTTTTTTTTTTTTTTTTTTTTTTTTT", "c"},
  };
  return cases;
}

std::string ExpectedFor(const std::string& tenant, const std::string& licence) {
  std::string expected;
  for (const Case& c : Cases()) {
    if (*c.number != '\0')
      expected += Record(c.number, tenant, licence, c.apz, c.text, c.changedBy);
  }
  return expected;
}

void FillCases(testing::TestDatabase& db, const std::string& schema) {
  // Inserted in reverse to show the order by number.
  for (auto it = Cases().rbegin(); it != Cases().rend(); ++it)
    AddCostCentre(db, schema, it->values);
}

class KstTest : public EngineTest {};

// Seven of the nine rows are expected, 7 * 137 = 959 bytes. K01 guards the NULL status: in SQL a
// bare NOT IN (4, 8) is unknown for NULL and would drop that row.
TEST_P(KstTest, RecordCases) {
  AddTenant(*db, "L0001", "1", "M001");
  db->CreateTenantSchema("M001");
  FillCases(*db, "M001");
  Harness h(*db);
  const std::string path = h.Output("kst.imp");
  ASSERT_EQ(WriteFile(h.ctx, kst::kFileType), Result::kDone) << h.AllMessages();
  const std::string content = Harness::ReadFile(path);
  EXPECT_EQ(content, ExpectedFor("1", "L0001"));
  // Each line: 134 characters, "x", CR LF; reserved positions 48 to 54 blank.
  ASSERT_EQ(content.size() % 137, 0u);
  // The size check above ends the test on a partial record, which keeps both substr calls within
  // the string. Offset 47 is the sum of the four leading widths, 30 + 5 + 5 + 7.
  for (std::size_t pos = 0; pos < content.size(); pos += 137) {
    EXPECT_EQ(content.substr(pos + 47, 7), std::string(7, ' '));
    EXPECT_EQ(content.substr(pos + 134, 3), "x\r\n");
  }
  EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");
  EXPECT_TRUE(h.Logged("Schema:M001 Lizenz:L0001 Mandant:1"));
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
}

// Tenants and cost centres are both inserted out of order. The file must be grouped by tenant and
// sorted by number within each group, and M001 must be exported twice, with only the tenant and
// licence fields differing.
TEST_P(KstTest, TenantsWithoutCostCentresAndSharedSchema) {
  AddTenant(*db, "L0002", "2", "M002");  // no cost centres
  AddTenant(*db, "L0001", "1", "M001");
  AddTenant(*db, "L0003", "3", "M001");  // names the same schema
  db->CreateTenantSchema("M001");
  db->CreateTenantSchema("M002");
  AddCostCentre(*db, "M001", "'B','Bee','x',1,NULL");
  AddCostCentre(*db, "M001", "'A','Ah','y',2,NULL");
  Harness h(*db);
  const std::string path = h.Output("kst.imp");
  ASSERT_EQ(WriteFile(h.ctx, kst::kFileType), Result::kDone) << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(path), Record("A", "1", "L0001", "2", "Ah", "y") +
                                         Record("B", "1", "L0001", "1", "Bee", "x") +
                                         Record("A", "3", "L0003", "2", "Ah", "y") +
                                         Record("B", "3", "L0003", "1", "Bee", "x"));
}

TEST_P(KstTest, FailuresKeepEarlierTenantsRecords) {
  struct Failure {
    const char* name;
    const char* secondTenantSql;  // run in M002 after its tables are created
    std::string message;
    // What the second tenant still contributes before it fails; empty when its cursor cannot even
    // be opened.
    std::string secondRecords;
  } failures[] = {
      // A NULL number is -1405, which this fetch does not accept; NULLs come
      // last, so "A" is written first.
      {"NULL cost-centre number",
       "INSERT INTO O1003KstStelle (KstNum, KstTxt, KstErf, KstApz, KstSta) VALUES "
       "(NULL,'n','n',1,NULL), ('A','a','a',NULL,NULL);",
       Format("Fehler in Fkt. SQL_Fetch_Kst(). RC: %ld", db::kNullNoIndicator),
       Record("A", "2", "L0002", "", "a", "a")},
      {"missing table", "DROP TABLE O1003KstStelle;",
       Format("Fehler in Fkt. SQL_Open_Kst(). RC: %ld", db::kTableMissing), ""},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    // A fresh database per failure, since the previous round left M002 with a dropped table or a
    // NULL number.
    db = testing::TestDatabase::Create(GetParam());
    AddTenant(*db, "L0001", "1", "M001");
    AddTenant(*db, "L0002", "2", "M002");
    AddTenant(*db, "L0003", "3", "M001");  // never reached
    db->CreateTenantSchema("M001");
    db->CreateTenantSchema("M002");
    AddCostCentre(*db, "M001", "'K','k','k',7,NULL");
    db->Exec("M002", f.secondTenantSql);
    Harness h(*db);
    const std::string path = h.Output("kst.imp");
    EXPECT_EQ(WriteFile(h.ctx, kst::kFileType), Result::kDbFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The records no longer exist as a file, so the Harness's `discarded` text shows that the
    // first tenant was written completely before the error.
    EXPECT_EQ(h.discarded, Record("K", "1", "L0001", "7", "k", "k") + f.secondRecords);
    EXPECT_TRUE(h.Logged(f.message)) << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
    EXPECT_FALSE(h.Logged("Schema:M001 Lizenz:L0003 Mandant:3"));
  }
}

SSTKEZ_ON_ALL_ENGINES(KstTest);

}  // namespace
}  // namespace sstkez
