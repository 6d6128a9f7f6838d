/*
 * Builds tenant schemas holding a few function codes, writes the file from them through WriteFile
 * and compares the bytes and the run log. One table, Cases, feeds both sides: FillCases inserts
 * its rows and Expected turns the same rows into records, so a new case needs only one entry. The
 * other two tests insert rows of their own to show tenants sharing a schema and a run that fails
 * midway.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "export/output_file.h"
#include "files/absence/fcd.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::AddTenant;
using testing::EngineTest;
using testing::Harness;

// The values go into the statement as SQL text, so the caller writes quotes and NULLs itself and
// gives all six in the order of the column list.
void AddCode(testing::TestDatabase& db, const std::string& schema, const std::string& values) {
  db.Exec(schema,
          "INSERT INTO Qvs131Fcd (FcdNum, FcdKrt, FcdTxt, FcdTyp, FcdFcd, FcdMap) VALUES (" +
              values + ");");
}

// The widths add up to 5+5+3+2+50+5+5 = 75, and the "x\r\n" that ends a record makes the 78 bytes
// by which RecordCases steps through the file.
std::string Record(const std::string& licence, const std::string& tenant, const std::string& number,
                   const std::string& krt, const std::string& text, const std::string& type,
                   const std::string& code) {
  return testing::Line(
      {{licence, 5}, {tenant, 5}, {number, 3}, {krt, 2}, {text, 50}, {type, 5}, {code, 5}});
}

// One function code per case, in the order of their numbers; an empty
// `number` marks a code that is left out.
struct Case {
  const char* name;
  std::string values;  // FcdNum, FcdKrt, FcdTxt, FcdTyp, FcdFcd, FcdMap
  std::string number, krt, text, type, code;
};

// Keep the entries in ascending order of number: Expected writes them as listed, while the file
// sorts by number. The last text has 55 characters, of which the record keeps 50. A code of one
// blank is kept as it is, unlike NULL or '', which give -9.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"all columns", "1,'UR','Urlaub','A','12',1", "1", "UR", "Urlaub", "A", "12"},
      {"NULL code gives -9", "2,'KR','Krank','B',NULL,1", "2", "KR", "Krank", "B", "-9"},
      {"empty code gives -9", "3,'DR','Dienstreise','D','',1", "3", "DR", "Dienstreise", "D", "-9"},
      {"map 0 left out", "4,'X','nein','A','1',0", "", "", "", "", ""},
      {"map 2 left out", "5,'X','nein','A','1',2", "", "", "", "", ""},
      {"map NULL left out", "6,'X','nein','A','1',NULL", "", "", "", "", ""},
      {"code 0 kept", "10,'SO','Sonder','C','0',1", "10", "SO", "Sonder", "C", "0"},
      {"NULL columns empty", "20,NULL,NULL,NULL,' ',1", "20", "", "", "", " "},
      {"text cut to 50", "100,'LA','" + std::string(50, 'L') + "abcde',NULL,NULL,1", "100", "LA",
       std::string(50, 'L'), "", "-9"},
  };
  return cases;
}

void FillCases(testing::TestDatabase& db, const std::string& schema) {
  // Inserted in reverse to show the numeric order by number (10 after 3).
  for (auto it = Cases().rbegin(); it != Cases().rend(); ++it) AddCode(db, schema, it->values);
}

std::string Expected(const std::string& licence, const std::string& tenant) {
  std::string out;
  for (const Case& c : Cases()) {
    // An empty number drops the case here but not in FillCases, so the code really is in the table
    // when the file leaves it out.
    if (!c.number.empty()) out += Record(licence, tenant, c.number, c.krt, c.text, c.type, c.code);
  }
  return out;
}

class FcdTest : public EngineTest {};

TEST_P(FcdTest, RecordCases) {
  AddTenant(*db, "L0001", "1", "M001");
  db->CreateTenantSchema("M001");
  FillCases(*db, "M001");
  Harness h(*db);
  const std::string path = h.Output("fcd.imp");
  ASSERT_EQ(WriteFile(h.ctx, fcd::kFileType), Result::kDone) << h.AllMessages();
  const std::string content = Harness::ReadFile(path);
  EXPECT_EQ(content, Expected("L0001", "1"));
  // Six of the nine cases are written, 468 bytes. A short last record has to stop the test here,
  // because substr throws when it starts past the end.
  ASSERT_EQ(content.size() % 78, 0u);
  for (std::size_t pos = 0; pos < content.size(); pos += 78) {
    EXPECT_EQ(content.substr(pos + 75, 3), "x\r\n");
  }
  EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");
  EXPECT_TRUE(h.Logged("Schema:M001 Lizenz:L0001 Mandant:1"));
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
}

// The tenants are added out of order, yet L0001 comes first in the file. The single code of M001
// counts for both tenants that name the schema, giving two records that differ only in licence and
// tenant.
TEST_P(FcdTest, TenantsWithoutCodesAndSharedSchema) {
  AddTenant(*db, "L0002", "2", "M002");  // only codes not marked for export
  AddTenant(*db, "L0001", "1", "M001");
  AddTenant(*db, "L0003", "3", "M001");  // names the same schema
  db->CreateTenantSchema("M001");
  db->CreateTenantSchema("M002");
  AddCode(*db, "M002", "1,'X','nein','A','1',0");
  AddCode(*db, "M001", "7,'A','a','T','9',1");
  Harness h(*db);
  const std::string path = h.Output("fcd.imp");
  ASSERT_EQ(WriteFile(h.ctx, fcd::kFileType), Result::kDone) << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(path), Record("L0001", "1", "7", "A", "a", "T", "9") +
                                         Record("L0003", "3", "7", "A", "a", "T", "9"));
}

// The first tenant's record is written, but the failed file is not put in
// place: the previous one stays.
TEST_P(FcdTest, MissingTableInSecondTenantKeepsThePreviousFile) {
  AddTenant(*db, "L0001", "1", "M001");
  AddTenant(*db, "L0002", "2", "M002");
  AddTenant(*db, "L0003", "3", "M001");  // never reached
  db->CreateTenantSchema("M001");
  db->CreateTenantSchema("M002");
  AddCode(*db, "M001", "7,'A','a','T','9',1");
  db->Exec("M002", "DROP TABLE Qvs131Fcd;");
  Harness h(*db);
  const std::string path = h.Output("fcd.imp");
  // The stream is a temporary that closes at the end of this statement, so the old content is in
  // the file before WriteFile runs.
  std::ofstream(path, std::ios::binary) << "previous\r\n";
  int written = 0;
  h.ctx.afterWrite = [&](int count) { written = count; };
  EXPECT_EQ(WriteFile(h.ctx, fcd::kFileType), Result::kDbFailed);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Harness::ReadFile(path), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPath(path)));
  EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLOpenFcd(). RC: %ld", db::kTableMissing)))
      << h.AllMessages();
  EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
  // Tenant 3 names the intact schema M001, so only a run that stops at tenant 2's failure keeps
  // this line out of the log.
  EXPECT_FALSE(h.Logged("Schema:M001 Lizenz:L0003 Mandant:3"));
}

SSTKEZ_ON_ALL_ENGINES(FcdTest);

}  // namespace
}  // namespace sstkez
