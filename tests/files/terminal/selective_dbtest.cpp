#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/selective.h"
#include "files/terminal/terminal_fixture.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;
using testing::kTerminalBase;

// Control areas A1 (terminal T1, class K1) and A2 (terminal T2, class K2).
// Class K3 reaches A1 as well; K2 also has an entry without control area.
constexpr const char* kAccess = R"(
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A2', 1, 'K2', NULL);
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
  ('T1', 7, 'A1', NULL, NULL), ('T2', 5, 'A2', NULL, NULL);
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
  ('K1', 'A1', 'Z1', 1, 1, NULL), ('K2', 'A2', 'Z2', 1, 0, NULL), ('K2', 'A2', 'Z0', 2, 0, NULL),
  ('K3', 'A1', 'Z1', 1, 1, NULL), ('K2', NULL, 'Z2', 1, 0, NULL);
)";

// Tenant 1 (M001) with badge B1 in classes K1 and K3, tenant 2 (M002) with
// badge C1 in class K2.
constexpr const char* kBadges = R"(
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES
  ('L0001','1','M001','1000',0), ('L0002','2','M002','2000',0);
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWLIZ, ASWMND) VALUES
  ('B1','101',{TODAY-3},NULL,'K1','L0001','1'), ('C1','201',{TODAY-3},NULL,'K2','L0002','2');
INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) VALUES ('B1','1000','C1'), ('C1','2000','C2');
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI) VALUES
  ('B1','K3','L0001','1','J',{TODAY-3},NULL), ('B1','K1','L0001','1','J',{TODAY-3},NULL),
  ('C1','K2','L0002','2','N',{TODAY-3},NULL);
)";

// Rows inserted out of their order. JOBZWEIMANDANT: B1, a row without badge,
// C1. JOBUNBEKANNT01: an unknown tenant and a tenant with a wrong licence
// before C1.
constexpr const char* kJobs = R"(
INSERT INTO QVSASWDNL (DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLKZE) VALUES
  ('JOBZWEIMANDANT', 3, '2', 'L0002', 'C1', 1),
  ('JOBZWEIMANDANT', 1, '1', 'L0001', 'B1', 1),
  ('JOBZWEIMANDANT', 2, '2', 'L0002', NULL, 1),
  ('JOBUNBEKANNT01', 1, '9', 'L0009', 'B1', 1),
  ('JOBUNBEKANNT01', 2, '1', 'L0002', 'B1', 1),
  ('JOBUNBEKANNT01', 3, '2', 'L0002', 'C1', 1),
  ('JOBOHNEAUSWEIS', 1, '1', 'L0001', '', 1),
  ('JOBOHNEAUSWEIS', 2, '2', 'L0002', NULL, 1);
)";

void Install(testing::TestDatabase& db) {
  db.Exec("QVSYSTEM", kTerminalBase);
  db.Exec("QVSYSTEM", kAccess);
  db.Exec("QVSYSTEM", kBadges);
  db.Exec("QVSYSTEM", kJobs);
  db.CreateTenantSchema("M001");
  db.Exec("M001", "INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('101','Anna Berger');");
  db.CreateTenantSchema("M002");
  db.Exec("M002", "INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('201','Mehmet');");
}

// The update files in the order the job first writes them.
const char* const kFiles[] = {"idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
                              "mgsst35p_upd.imp", "mgsst41p_upd.imp"};

std::string FileIn(const Harness& h, const std::string& name) { return UpdatePath(h.ctx, name); }

// What one update writer call writes, in a process of its own.
std::string BadgeBlock(testing::TestDatabase& db, const std::string& schema,
                       const std::string& tenant, const std::string& badge) {
  Harness h(db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(h.session.dbSetSchema(schema), db::kOk);
  h.ctx.current.schema = schema;
  h.ctx.current.number = tenant;
  EXPECT_EQ(testing::WriteUpdate(h.ctx, idstamm::kFileType, badge), Result::kDone)
      << h.AllMessages();
  return Harness::ReadFile(FileIn(h, "idstamm_upd.imp"));
}

std::string AreaBlock(testing::TestDatabase& db, const FileType& type, const char* fileName,
                      const std::string& area) {
  Harness h(db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(testing::WriteUpdate(h.ctx, type, area), Result::kDone) << h.AllMessages();
  return Harness::ReadFile(FileIn(h, fileName));
}

std::string Assignment(const std::string& badge, const std::string& bkl, const std::string& licence,
                       const std::string& tenant, const std::string& stm) {
  return testing::Line({{badge, 50}, {bkl, 5}, {licence, 5}, {tenant, 5}, {stm, 1}});
}

// The units each update file of JOBZWEIMANDANT receives, in order: per file,
// one unit per writer call.
struct Expected {
  std::vector<std::string> units[5];
  std::string Whole(int file) const {
    std::string text;
    for (const std::string& unit : units[file]) text += unit;
    return text;
  }
};

Expected JobOverTwoTenants(testing::TestDatabase& db) {
  Expected e;
  const std::string b1 = BadgeBlock(db, "M001", "1", "B1");
  const std::string c1 = BadgeBlock(db, "M002", "2", "C1");
  EXPECT_EQ(b1.substr(0, 3), "B1 ");
  EXPECT_EQ(c1.substr(0, 3), "C1 ");
  e.units[0] = {b1, c1};
  e.units[1] = {
      Assignment("B1", "K1", "L0001", "1", "J") + Assignment("B1", "K3", "L0001", "1", "J"),
      Assignment("C1", "K2", "L0002", "2", "N")};
  const struct {
    const FileType& type;
    const char* fileName;
    int file;
  } kTerminal[] = {{mgsst20p::kFileType, "mgsst20p_upd.imp", 2},
                   {mgsst35p::kFileType, "mgsst35p_upd.imp", 3},
                   {mgsst41p::kFileType, "mgsst41p_upd.imp", 4}};
  for (const auto& t : kTerminal) {
    const std::string a1 = AreaBlock(db, t.type, t.fileName, "A1");
    const std::string a2 = AreaBlock(db, t.type, t.fileName, "A2");
    EXPECT_EQ(a1.substr(0, 3), "T1 ") << t.fileName;
    EXPECT_EQ(a2.substr(0, 3), "T2 ") << t.fileName;
    // A1 once for K1 and once for K3 of B1, then A2 for K2 of C1.
    e.units[t.file] = {a1, a1, a2};
  }
  return e;
}

class SelectiveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Install(*db);
  }
};

TEST_P(SelectiveTest, JobOverTwoTenantsRepeatsSharedControlAreas) {
  const Expected e = JobOverTwoTenants(*db);
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBZWEIMANDANT"), Result::kDone) << h.AllMessages();
  for (int file = 0; file < 5; ++file) {
    EXPECT_EQ(Harness::ReadFile(FileIn(h, kFiles[file])), e.Whole(file)) << kFiles[file];
  }
  EXPECT_EQ(h.messages.back(), "Selektiver Import fertig.");
  EXPECT_FALSE(h.Logged("Selektiver Import fehlgeschlagen."));
  // The last row, C1, left its tenant current.
  EXPECT_EQ(h.ctx.current.schema, "M002");
  EXPECT_EQ(h.ctx.current.number, "2");
  EXPECT_EQ(h.ctx.current.licence, "L0002");
}

TEST_P(SelectiveTest, RowsWithoutBadgeOnlySwitchTheTenant) {
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBOHNEAUSWEIS"), Result::kDone) << h.AllMessages();
  for (const char* file : kFiles) EXPECT_FALSE(std::filesystem::exists(FileIn(h, file))) << file;
  EXPECT_EQ(h.ctx.db().currentSchema(), "M002");
  EXPECT_EQ(h.ctx.current.schema, "M002");
  EXPECT_EQ(h.ctx.current.number, "2");
  EXPECT_EQ(h.messages, std::vector<std::string>{"Selektiver Import fertig."});
}

TEST_P(SelectiveTest, JobWithoutRowsTouchesNoFile) {
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  std::ofstream(FileIn(h, "idstamm_upd.imp")) << "left by an earlier run\r\n";
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBOHNEZEILEN1"), Result::kDone);
  EXPECT_EQ(Harness::ReadFile(FileIn(h, "idstamm_upd.imp")), "left by an earlier run\r\n");
  for (const char* file : kFiles) {
    if (std::string(file) != "idstamm_upd.imp") {
      EXPECT_FALSE(std::filesystem::exists(FileIn(h, file))) << file;
    }
  }
  EXPECT_EQ(h.messages, std::vector<std::string>{"Selektiver Import fertig."});
  EXPECT_TRUE(h.ctx.firstWrite.IsSet("idstamm_upd.imp"));
}

TEST_P(SelectiveTest, UnknownTenantSkipsOnlyItsRow) {
  const Expected e = JobOverTwoTenants(*db);
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBUNBEKANNT01"), Result::kDone) << h.AllMessages();
  const std::vector<std::string> expectedMessages = {
      "Mandant 9 mit Lizenz L0009 nicht gefunden, Auftragszeile 1 uebersprungen",
      "Mandant 1 mit Lizenz L0002 nicht gefunden, Auftragszeile 2 uebersprungen"};
  ASSERT_GE(h.messages.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(h.messages.begin(), h.messages.begin() + 2), expectedMessages);
  EXPECT_EQ(h.messages.back(), "Selektiver Import fertig.");
  // Only C1's records.
  for (int file = 0; file < 5; ++file) {
    EXPECT_EQ(Harness::ReadFile(FileIn(h, kFiles[file])), e.units[file].back()) << kFiles[file];
  }
}

// A writer whose file is blocked by a folder ends the job with its result at
// its first call; nothing after it is called, and no update file changes.
// The retry in the same process starts every file afresh: each record once.
TEST_P(SelectiveTest, FailingWriterEndsTheJobAndTheRetryStartsAfresh) {
  const Expected e = JobOverTwoTenants(*db);
  const struct {
    int blocked;  // index in kFiles
    const char* message;
  } kCases[] = {
      {0, "Fehler in Fill_IDSTAMM_Upd(). RC: 1"},  {1, "Fehler in Fill_AswBkl_Upd(). RC: 1"},
      {2, "Fehler in Fill_MGSST20P_Upd(). RC: 1"}, {3, "Fehler in Fill_MGSST35P_Upd(). RC: 1"},
      {4, "Fehler in Fill_MGSST41P_Upd(). RC: 1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(kFiles[c.blocked]);
    Harness h(*db);
    h.ctx.outputPath = h.out.path().string();
    const std::string blocked = FileIn(h, kFiles[c.blocked]);
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBZWEIMANDANT"), Result::kFileFailed);
    ASSERT_GE(h.messages.size(), 2u);
    EXPECT_EQ(h.messages[h.messages.size() - 2], c.message) << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Selektiver Import fehlgeschlagen.");
    for (int file = 0; file < 5; ++file) {
      if (file == c.blocked) continue;
      EXPECT_FALSE(std::filesystem::exists(FileIn(h, kFiles[file]))) << kFiles[file];
      EXPECT_FALSE(std::filesystem::exists(TemporaryPath(FileIn(h, kFiles[file]))));
    }

    std::filesystem::remove(blocked);
    h.messages.clear();
    EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBZWEIMANDANT"), Result::kDone) << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Selektiver Import fertig.");
    for (int file = 0; file < 5; ++file) {
      EXPECT_EQ(Harness::ReadFile(FileIn(h, kFiles[file])), e.Whole(file)) << kFiles[file];
    }
  }
}

// Failures of the job's own database steps end it with 2; the rows after the
// failing one are not processed.
TEST_P(SelectiveTest, DatabaseStepFailuresEndTheJob) {
  db->Exec("QVSYSTEM", R"(
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES
  ('L3','3','M001','1',0), ('L3','3','M002','1',1), ('L4','4','M0 X','1',0),
  ('L5','5','M12345678901234567890','1',0), ('L6','6',NULL,'1',0);
INSERT INTO QVSASWDNL (DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW) VALUES
  ('JOBDOPPELT0001', 1, '3', 'L3', 'B1'), ('JOBDOPPELT0001', 2, '2', 'L0002', 'C1'),
  ('JOBSCHEMANAME1', 1, '4', 'L4', 'B1'), ('JOBSCHEMANAME1', 2, '2', 'L0002', 'C1'),
  ('JOBSCHEMALANG1', 1, '5', 'L5', ''), ('JOBSCHEMALANG1', 2, '2', 'L0002', 'C1'),
  ('JOBSCHEMANULL1', 1, '6', 'L6', 'B1'), ('JOBSCHEMANULL1', 2, '2', 'L0002', 'C1');
)");
  const struct {
    const char* job;
    const char* message;
  } kCases[] = {
      // Two tenant rows (also one MNDKON excludes from the tenant cursor).
      {"JOBDOPPELT0001", "Fehler bei der Funktion SQLGetSchema(). RC: -2112"},
      {"JOBSCHEMANAME1", "Ungueltiger Schemaname 'M0 X' fuer Mandant 4 mit Lizenz L4"},
      {"JOBSCHEMALANG1",
       "Ungueltiger Schemaname 'M12345678901234567890' fuer Mandant 5 mit Lizenz L5"},
      {"JOBSCHEMANULL1", "Ungueltiger Schemaname '' fuer Mandant 6 mit Lizenz L6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.job);
    Harness h(*db);
    h.ctx.outputPath = h.out.path().string();
    EXPECT_EQ(Fill_SelAswDnl(h.ctx, c.job), Result::kDbFailed);
    ASSERT_FALSE(h.messages.empty());
    EXPECT_EQ(h.messages.front(), c.message) << h.AllMessages();
    EXPECT_EQ(h.messages.back(), "Selektiver Import fehlgeschlagen.");
    for (const char* file : kFiles) EXPECT_FALSE(std::filesystem::exists(FileIn(h, file))) << file;
    EXPECT_EQ(h.ctx.current.schema, "");
    EXPECT_EQ(h.ctx.db().currentSchema(), "QVSYSTEM");
  }

  // The control-area query fails after the badge's own update files.
  const Expected e = JobOverTwoTenants(*db);
  db->Exec("QVSYSTEM", "DROP TABLE QVS404ZBR;");
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBZWEIMANDANT"), Result::kDbFailed);
  EXPECT_TRUE(h.Logged(Format("Fehler bei SQLOpenQvsAswDnl! RC: %ld", db::kTableMissing)))
      << h.AllMessages();
  EXPECT_EQ(h.messages.back(), "Selektiver Import fehlgeschlagen.");
  for (const char* file : kFiles) EXPECT_FALSE(std::filesystem::exists(FileIn(h, file))) << file;
}

// A job whose rows cannot all be read is not processed at all, although its
// first rows arrived; the failing row lies beyond the first batch of rows.
TEST_P(SelectiveTest, UnreadableJobRowProcessesNoRow) {
  db->Exec("QVSYSTEM", R"(
CREATE INDEX QVSASWDNL_JOB ON QVSASWDNL (DNLKEY, DNLLFD);
INSERT INTO QVSASWDNL (DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLERF)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)
  SELECT 'JOBKAPUTT00001', i, '1', 'L0001', CASE WHEN i = 1 THEN 'B1' ELSE '' END,
         CASE WHEN i = 1100 THEN 'kaputt' ELSE '1' END FROM n;
)");
  db->Exec("QVSYSTEM", testing::FailingView(GetParam(), "QVSASWDNL",
                                            "DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLKZU, "
                                            "DNLKMP, DNLBKL, DNLSTA, DNLERF",
                                            "DNLKZE", "DNLLFD = 1100", "DNLERF"));
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBKAPUTT00001"), Result::kDbFailed);
  ASSERT_FALSE(h.messages.empty());
  EXPECT_EQ(h.messages.front().rfind("Fehler bei SQLOpenQvsAswDnl! RC: -", 0), 0u)
      << h.AllMessages();
  EXPECT_EQ(h.messages.back(), "Selektiver Import fehlgeschlagen.");
  for (const char* file : kFiles) EXPECT_FALSE(std::filesystem::exists(FileIn(h, file))) << file;

  // The same job without the failing row is processed.
  db->Exec("QVSYSTEM", "DELETE FROM QVSASWDNL_DATA WHERE DNLLFD = 1100;");
  h.messages.clear();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "JOBKAPUTT00001"), Result::kDone) << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(FileIn(h, "idstamm_upd.imp")).substr(0, 3), "B1 ");
}

SSTKEZ_ON_ALL_ENGINES(SelectiveTest);

}  // namespace
}  // namespace sstkez
