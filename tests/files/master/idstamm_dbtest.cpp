#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/master/idstamm.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// Tenant 1 (M001) holds the validity and map-flag cases, tenant 2 (M002) one
// plain badge. Persons: 101 ends today, 102 begins tomorrow, 103 without end,
// 104 without start, 105 ended yesterday, 106 and 107 map values 7 and 12.
constexpr const char* kSystem = R"(
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES ('L0001','1','M001','1000',0);
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES ('L0002','2','M002','60714',0);
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWPIN, ASWGRP, ASWLIZ, ASWMND,
  ASWATP, ASWAAN, ASWSTA, ASWDAT, ASWERF) VALUES
  ('B1','101',{TODAY-3},{TODAY},'K1','4711','G1','L0001','1','01','Haupt','0','2024-03-07 06:15:02','admin'),
  ('B2','102',{TODAY+1},NULL,'K1','1','G1','L0001','1','01','Haupt','0',NULL,'admin'),
  ('B3','103',{TODAY-3},NULL,NULL,NULL,NULL,'L0001','1',NULL,NULL,NULL,NULL,NULL),
  ('B4','104',NULL,NULL,'K1','1','G1','L0001','1','01','Haupt','0',NULL,'admin'),
  ('B5','105',{TODAY-3},{TODAY-1},'K1','1','G1','L0001','1','01','Haupt','0',NULL,'admin'),
  ('B6','106',{TODAY},NULL,'K2','1','G1','L0001','1','01','Haupt','0',NULL,'admin'),
  ('B7','107',{TODAY-3},NULL,'K2','1','G1','L0001','1','01','Haupt','0',NULL,'admin'),
  ('C1','201',{TODAY-3},NULL,'K1','9','G2','L0002','2','02','Zweit','1',NULL,'hans');
INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) VALUES
  ('B1','1000','C1'), ('B2','1000','C1'), ('B3','1000',NULL), ('B4','1000','C1'),
  ('B5','1000','C1'), ('B6','1000','C1'), ('B7','1000','C1'), ('C1','60714','C2');
)";

constexpr const char* kTenant1 = R"(
INSERT INTO QVS300PNR (PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL) VALUES
  ('101','Anna Berger','D','01','Frau'), ('102','P2','D','01','Herr'), ('103','P3',NULL,NULL,NULL),
  ('104','P4','D','01','Herr'), ('105','P5','D','01','Herr'), ('106','P6','D','01','Herr'),
  ('107','P7','D','01','Herr');
INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO, BSVGBI) VALUES
  ('101',NULL,{TODAY-3},NULL), ('101',5,{TODAY-9},{TODAY-4}),
  ('103',1,{TODAY-3},NULL), ('103',1,{TODAY-2},{TODAY+2}),
  ('106',7,{TODAY},{TODAY}), ('107',12,{TODAY-3},NULL);
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES
  ('101','KST-101','K12'), ('103','KST-103','LANGKAL'), ('107',NULL,NULL);
)";

constexpr const char* kTenant2 = R"(
INSERT INTO QVS300PNR (PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL) VALUES ('201','Mehmet','D','02','Herr');
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES ('201','KST-201','7');
)";

// A date placeholder as yyyymmdd, from the same clock as the fixture dates.
std::string Compact(const std::string& placeholder) {
  std::string text = testing::ExpandDates(placeholder);
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\'' || c == '-'; }),
             text.end());
  return text;
}

void Install(testing::TestDatabase& db) {
  db.Exec("QVSYSTEM", kSystem);
  db.CreateTenantSchema("M001");
  db.Exec("M001", kTenant1);
  db.CreateTenantSchema("M002");
  db.Exec("M002", kTenant2);
}

// The records of a file.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < content.size();) {
    const std::size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(content.substr(pos));
      break;
    }
    lines.push_back(content.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// A field of a record by its 1-based position and width.
std::string At(const std::string& line, std::size_t position, std::size_t width) {
  return line.substr(position - 1, width);
}

// Fields that vary between the cases: badge, map flag, cost centre, calendar.
struct Summary {
  std::string badge, map, kst, kal;
  bool operator==(const Summary&) const = default;
};

std::vector<Summary> Summarise(const std::string& content) {
  std::vector<Summary> result;
  for (const std::string& line : Lines(content)) {
    EXPECT_EQ(line.size(), 367u) << line;
    if (line.size() != 367u) continue;
    EXPECT_EQ(line[366], 'x');
    EXPECT_EQ(At(line, 259, 5), "     ") << "reserved field";
    std::string badge = At(line, 1, 50), kst = At(line, 334, 30), kal = At(line, 364, 3);
    TrimRight(badge);
    TrimRight(kst);
    TrimRight(kal);
    result.push_back({badge, At(line, 333, 1), kst, kal});
  }
  return result;
}

std::string Show(const std::vector<Summary>& rows) {
  std::string text;
  for (const Summary& s : rows) text += s.badge + "|" + s.map + "|" + s.kst + "|" + s.kal + "\n";
  return text;
}

// The records of `badges` in the full file of product version 5.9.
std::vector<Summary> FullFileRows(Harness& h, const std::vector<std::string>& badges) {
  h.ctx.productVersion = 5.9;
  const std::string path = h.Output("idstamm.imp");
  EXPECT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDone) << h.AllMessages();
  std::vector<Summary> rows;
  for (const Summary& row : Summarise(Harness::ReadFile(path))) {
    if (std::find(badges.begin(), badges.end(), row.badge) != badges.end()) rows.push_back(row);
  }
  return rows;
}

// Makes tenant 1 current as the selective creation does before its calls.
void EnterTenant1(Harness& h) {
  ASSERT_EQ(h.session.dbSetSchema("M001"), db::kOk);
  h.ctx.current.number = "1";
  h.ctx.current.schema = "M001";
}

class IdStammTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Install(*db);
  }
};

TEST_P(IdStammTest, FullFileValidityMapFlagAndLayout) {
  Harness h(*db);
  h.ctx.productVersion = 5.9;
  const std::string path = h.Output("idstamm.imp");
  ASSERT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDone) << h.AllMessages();
  const std::string content = Harness::ReadFile(path);
  // B2 begins tomorrow, B4 has no start, B5 ended yesterday. Map flag: NULL
  // value "0", two valid rows blank, no row blank, 12 does not fit: blank.
  // The calendar is cut to its three characters.
  const std::vector<Summary> expected = {
      {"B1", "0", "KST-101", "K12"}, {"B3", " ", "KST-103", "LAN"}, {"B6", "7", "", ""},
      {"B7", " ", "", ""},           {"C1", " ", "KST-201", "7"},
  };
  EXPECT_EQ(Show(Summarise(content)), Show(expected));

  const std::vector<std::string> lines = Lines(content);
  ASSERT_EQ(lines.size(), 5u);
  const std::string today = Compact("{TODAY}");
  // Every field of B1 at its position.
  const std::string& l = lines[0];
  EXPECT_EQ(At(l, 51, 8), "1000    ");
  EXPECT_EQ(At(l, 59, 8), Compact("{TODAY-3}"));
  EXPECT_EQ(At(l, 67, 8), today);
  EXPECT_EQ(At(l, 75, 8), "101     ");
  EXPECT_EQ(At(l, 83, 50), "Anna Berger" + std::string(39, ' '));
  EXPECT_EQ(At(l, 133, 5), "D    ");
  EXPECT_EQ(At(l, 138, 5), "K1   ");
  EXPECT_EQ(At(l, 143, 32), "4711" + std::string(28, ' '));
  EXPECT_EQ(At(l, 175, 5), "C1   ");
  EXPECT_EQ(At(l, 180, 5), "G1   ");
  EXPECT_EQ(At(l, 185, 5), "L0001");
  EXPECT_EQ(At(l, 190, 5), "1    ");
  EXPECT_EQ(At(l, 195, 2), "01");
  EXPECT_EQ(At(l, 197, 50), "Haupt" + std::string(45, ' '));
  EXPECT_EQ(At(l, 247, 2), "01");
  EXPECT_EQ(At(l, 249, 10), "Frau      ");
  EXPECT_EQ(At(l, 264, 5), "0    ");
  EXPECT_EQ(At(l, 269, 14), "20240307061502");
  EXPECT_EQ(At(l, 283, 50), "admin" + std::string(45, ' '));
  // B3: NULL columns give blanks, the missing end a blank valid-to.
  EXPECT_EQ(At(lines[1], 67, 8), "        ");
  EXPECT_EQ(At(lines[1], 133, 5), "     ");
  EXPECT_EQ(At(lines[1], 269, 14), std::string(14, ' '));

  EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");
  EXPECT_TRUE(h.Logged("Schema:M001 Lizenz:L0001 Mandant:1")) << h.AllMessages();
  EXPECT_TRUE(h.Logged("Schema:M002 Lizenz:L0002 Mandant:2")) << h.AllMessages();
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
}

// The lookups chosen by the product version, full and update file side by
// side for the same badge B1.
TEST_P(IdStammTest, VersionBands) {
  struct Case {
    double version;
    Summary full, update;
  } cases[] = {
      {5.9, {"B1", "0", "KST-101", "K12"}, {"B1", "0", "KST-101", "K12"}},
      {10.0, {"B1", "0", "KST-101", "K12"}, {"B1", "0", "KST-101", "K12"}},
      {5.8, {"B1", "0", "KST-101", ""}, {"B1", "0", "KST-101", ""}},
      {5.4, {"B1", "0", "KST-101", ""}, {"B1", "0", "KST-101", ""}},
      {5.3, {"B1", "0", "", ""}, {"B1", "0", "KST-101", ""}},
      {0, {"B1", "0", "", ""}, {"B1", "0", "KST-101", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Harness h(*db);
    h.ctx.productVersion = c.version;
    const std::string path = h.Output("idstamm.imp");
    ASSERT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDone) << h.AllMessages();
    EXPECT_EQ(Show({Summarise(Harness::ReadFile(path)).at(0)}), Show({c.full}));

    h.ctx.outputPath = h.out.path().string();
    EnterTenant1(h);
    ASSERT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B1"), Result::kDone)
        << h.AllMessages();
    EXPECT_EQ(Show(Summarise(Harness::ReadFile(UpdatePath(h.ctx, "idstamm_upd.imp")))),
              Show({c.update}));
  }
}

TEST_P(IdStammTest, UpdateFileCollectsCallsAndKeepsItsFlag) {
  Harness h(*db);
  h.ctx.productVersion = 5.9;
  h.ctx.outputPath = h.out.path().string();
  const std::string path = UpdatePath(h.ctx, "idstamm_upd.imp");
  EnterTenant1(h);
  {
    // An open failure leaves the flag set.
    const std::string folder = h.ctx.outputPath;
    h.ctx.outputPath = folder + "/missing";
    EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B1"), Result::kFileFailed);
    EXPECT_TRUE(
        h.Logged("Oeffnen der Datei " + UpdatePath(h.ctx, "idstamm_upd.imp") + " fehlgeschlagen"));
    EXPECT_TRUE(h.ctx.firstWrite.IsSet("idstamm_upd.imp"));
    h.ctx.outputPath = folder;
  }
  {
    std::FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("left from an earlier run\r\n", old);
    std::fclose(old);
  }
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B3"), Result::kDone)
      << h.AllMessages();
  EXPECT_FALSE(h.ctx.firstWrite.IsSet("idstamm_upd.imp"));
  EXPECT_TRUE(h.Logged("Importdatei: " + path + " fuellen  Ausweisnummer: B3"));
  // Not valid today, and a badge of another tenant: no record, the file stays.
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B2"), Result::kDone);
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "C1"), Result::kDone);
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B1"), Result::kDone);
  EXPECT_EQ(Show(Summarise(Harness::ReadFile(path))),
            Show({{"B3", " ", "KST-103", "LAN"}, {"B1", "0", "KST-101", "K12"}}));
  EXPECT_EQ(std::count(h.messages.begin(), h.messages.end(), "Import " + path + " fertig."), 4);
}

TEST_P(IdStammTest, LookupErrorsFailTheFileAfterEarlierRecords) {
  // B6's person has two person rows: the cost-centre lookup fails there.
  db->Exec("M001",
           "INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES "
           "('106','A','1'), ('106','B','2');");
  struct Case {
    double version;
    const char* message;
  } cases[] = {{5.9, "SQLReadKstKal"}, {5.4, "SQLReadKst"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Harness h(*db);
    h.ctx.productVersion = c.version;
    const std::string path = h.Output("idstamm.imp");
    EXPECT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDbFailed);
    EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. %s(). RC: %ld", c.message, db::kTooManyRows)))
        << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
    // B1 and B3 were written; neither B6 nor the later tenant. The failed
    // file is not put in place.
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<Summary> rows = Summarise(h.discarded);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].badge, "B3");
    EXPECT_FALSE(h.Logged("Schema:M002 Lizenz:L0002 Mandant:2"));
  }
  // The update writer names both lookups in one message.
  Harness h(*db);
  h.ctx.productVersion = 5.3;
  h.ctx.outputPath = h.out.path().string();
  EnterTenant1(h);
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, "B6"), Result::kDbFailed);
  EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLReadKst(Kal)(). RC: %ld", db::kTooManyRows)))
      << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(UpdatePath(h.ctx, "idstamm_upd.imp")), "");
}

// Persons whose number the record holds otherwise than the database: the
// lookups bind the record's number, whichever way the engine answers them
// (one by one, per batch or joined to the badges).
TEST_P(IdStammTest, LookupsBindTheNumberAsTheRecordHoldsIt) {
  // B9's number has a Windows-1252 character, BA's one that Windows-1252
  // lacks: the record reads "?1" for it.
  const std::string ue = "'\u00dc1'", l = "'\u01421'";
  db->Exec("QVSYSTEM",
           "INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWLIZ, ASWMND) VALUES "
           "('B8','123456789',{TODAY-3},NULL,'K1','L0001','1'), ('B9'," +
               ue + ",{TODAY-3},NULL,'K1','L0001','1'), ('BA'," + l +
               ",{TODAY-3},NULL,'K1','L0001','1');"
               "INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) VALUES ('B8','1000','C1'), "
               "('B9','1000','C1'), ('BA','1000','C1');");
  db->Exec("M001", "INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('123456789','P8'), (" + ue +
                       ",'P9'), (" + l +
                       ",'PA');"
                       "INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO, BSVGBI) VALUES "
                       "('123456789',3,{TODAY-3},NULL), ('12345678',4,{TODAY-3},NULL), (" +
                       ue + ",5,{TODAY-3},NULL), (" + l +
                       ",6,{TODAY-3},NULL), ('?1',8,{TODAY-3},NULL);"
                       "INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES "
                       "('123456789','KST-LONG','L'), ('12345678','KST-CUT','C'), (" +
                       ue + ",'KST-UE','U'), (" + l + ",'KST-L','L'), ('?1','KST-Q','Q');");
  Harness h(*db);
  // B8's number is cut to its eight characters.
  EXPECT_EQ(
      Show(FullFileRows(h, {"B8", "B9", "BA"})),
      Show({{"B8", "4", "KST-CUT", "C"}, {"B9", "5", "KST-UE", "U"}, {"BA", "8", "KST-Q", "Q"}}));
}

// Map values that are no plain integers (a decimal column on the servers, a
// real in SQLite's integer column): the full file reads them as the update
// file's lookups of the same badges do.
TEST_P(IdStammTest, MapValuesReadAlikeInFullAndUpdateFile) {
  if (testing::SqlEngine(GetParam()) != db::Engine::kSqlite) {
    db->Exec("M001", "ALTER TABLE QVS310BSV ALTER COLUMN BSVMAP TYPE NUMERIC(6,1);");
  }
  db->Exec("M001",
           "UPDATE QVS310BSV SET BSVMAP = 7.5 WHERE BSVPNR = '101' AND BSVMAP IS NULL;"
           "UPDATE QVS310BSV SET BSVMAP = 4.0 WHERE BSVPNR = '106';");
  Harness h(*db);
  const std::vector<Summary> full = FullFileRows(h, {"B1", "B6"});
  h.ctx.outputPath = h.out.path().string();
  EnterTenant1(h);
  for (const char* badge : {"B1", "B6"}) {
    ASSERT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, badge), Result::kDone)
        << h.AllMessages();
  }
  EXPECT_EQ(Show(full), Show(Summarise(Harness::ReadFile(UpdatePath(h.ctx, "idstamm_upd.imp")))));
}

TEST_P(IdStammTest, MissingTenantTables) {
  {
    // Without the map-flag table the flags are blank and the file succeeds.
    db->Exec("M002", "DROP TABLE QVS310BSV;");
    Harness h(*db);
    h.ctx.productVersion = 5.9;
    const std::string path = h.Output("idstamm.imp");
    ASSERT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDone) << h.AllMessages();
    EXPECT_EQ(Show({Summarise(Harness::ReadFile(path)).at(4)}),
              Show({{"C1", " ", "KST-201", "7"}}));
  }
  {
    // Without the person table the cost-centre lookup fails at the first
    // badge of that tenant.
    db->Exec("M002", "DROP TABLE PERSONALSTAMM;");
    Harness h(*db);
    h.ctx.productVersion = 5.4;
    const std::string path = h.Output("idstamm.imp");
    EXPECT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDbFailed);
    EXPECT_TRUE(
        h.LoggedWithEngineText(Format("Fehler in Fkt. SQLReadKst(). RC: %ld", db::kTableMissing)))
        << h.AllMessages();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Summarise(h.discarded).size(), 4u);
  }
  {
    // Without the persons table the badge query of that tenant fails.
    db->Exec("M002", "DROP TABLE QVS300PNR;");
    Harness h(*db);
    const std::string path = h.Output("idstamm.imp");
    EXPECT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDbFailed);
    EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLOpenIDS(). RC: %ld", db::kTableMissing)))
        << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Summarise(h.discarded).size(), 4u);
  }
}

SSTKEZ_ON_ALL_ENGINES(IdStammTest);

TEST(IdStammEnginesTest, SameBytesOnEveryEngine) {
  SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES();
  testing::ExpectSameOnAllEngines(testing::OnEachEngine([](testing::TestDatabase& db) {
    Install(db);
    std::string result;
    for (double version : {5.9, 5.4, 5.3}) {
      Harness h(db);
      h.ctx.productVersion = version;
      const std::string path = h.Output("idstamm.imp");
      EXPECT_EQ(WriteFile(h.ctx, idstamm::kFileType), Result::kDone);
      result += Harness::ReadFile(path);
      h.ctx.outputPath = h.out.path().string();
      EnterTenant1(h);
      for (const char* badge : {"B1", "B3", "B7"})
        EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, badge), Result::kDone);
      result += Harness::ReadFile(UpdatePath(h.ctx, "idstamm_upd.imp"));
    }
    return result;
  }));
}

}  // namespace
}  // namespace sstkez
