/*
 * Runs the export of badge assignments against a real database, once for each engine. The full
 * file is written by WriteFile with all assignments valid today. The update file is filled badge
 * by badge through Fill_AswBklUpd, which also returns the records of that call. A first-write flag
 * in the export context decides whether such a call starts the update file afresh or adds to it,
 * so the order of the calls within a test matters. Expected lines are put together by hand,
 * independently of the exporter.
 */
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "files/master/aswbkl.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// Inserted out of order; A1 K1 twice; A1 K2 begins tomorrow, K4 has no start,
// K5 ended yesterday; A1 K3 ends today.
constexpr const char* kAssignments = R"(
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI) VALUES
  ('A2','K2','L2','2','S',{TODAY-3},NULL),
  ('A1','K3','L1','1',NULL,{TODAY-1},{TODAY}),
  ('A1','K1','L1','1','J',{TODAY-5},NULL),
  ('A1','K1','L1','1','J',{TODAY-5},NULL),
  ('A1','K2','L1','1','J',{TODAY+1},NULL),
  ('A1','K4','L1','1','J',NULL,NULL),
  ('A1','K5','L1','1','J',{TODAY-5},{TODAY-1}),
  ('A3','K1','L2','2','N',{TODAY-5},NULL),
  ('A1','K0','L1','1','J',{TODAY},{TODAY+3});
)";

// The record of one assignment, written out by hand.
std::string Line(const std::string& badge, const std::string& bkl, const std::string& licence,
                 const std::string& tenant, const std::string& stm) {
  // resize does both jobs: it fills a short text with blanks and would cut a long one. The fields
  // take 50 + 5 + 5 + 5 + 1 = 66 characters before the closing "x".
  auto pad = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  return pad(badge, 50) + pad(bkl, 5) + pad(licence, 5) + pad(tenant, 5) + pad(stm, 1) + "x\r\n";
}

// Joins the records into one text, so that a single comparison checks their number, order and
// contents. Each record ends in a blank, the last one too, and an empty field leaves nothing after
// its slash, as in "A1/K3/L1/1/ ".
std::string Classes(const std::vector<Record>& list) {
  std::string text;
  for (const Record& row : list) {
    text += row[aswbkl::kBadge] + "/" + row[aswbkl::kClass] + "/" + row[aswbkl::kLicence] + "/" +
            row[aswbkl::kTenant] + "/" + row[aswbkl::kStm] + " ";
  }
  return text;
}

// Fill_AswBklUpd, its update file then put in place.
aswbkl::UpdateRecords WriteBadge(ExportContext& ctx, const std::string& badge) {
  // Filling alone does not put the file under its final name, so a test that reads the file has to
  // publish first. The result of the fill is returned even when it failed, and the caller checks
  // it.
  aswbkl::UpdateRecords written = aswbkl::Fill_AswBklUpd(ctx, badge);
  EXPECT_TRUE(PublishUpdateFiles(ctx));
  return written;
}

// Loads the assignments before each test, so a test may drop the table or delete its rows without
// disturbing the next one.
class AswBklTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db->Exec("QVSYSTEM", kAssignments);
  }
};

// Of the nine rows five are left: the double A1 K1 is written once, and K2, K4 and K5 are not
// valid today. K0 begins today and K3 ends today, and both count. The missing mark of K3 becomes a
// blank.
TEST_P(AswBklTest, FullFileValidOnceOrderedByBadgeAndClass) {
  Harness h(*db);
  const std::string path = h.Output("aswbkl.imp");
  ASSERT_EQ(WriteFile(h.ctx, aswbkl::kFileType), Result::kDone) << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(path),
            Line("A1", "K0", "L1", "1", "J") + Line("A1", "K1", "L1", "1", "J") +
                Line("A1", "K3", "L1", "1", "") + Line("A2", "K2", "L2", "2", "S") +
                Line("A3", "K1", "L2", "2", "N"));
  EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
}

TEST_P(AswBklTest, UpdateFileAndList) {
  Harness h(*db);
  // UpdatePath builds on outputPath, so the folder has to be set before the path is asked for.
  h.ctx.outputPath = h.out.path().string();
  const std::string path = UpdatePath(h.ctx, "aswbkl_upd.imp");

  aswbkl::UpdateRecords written = WriteBadge(h.ctx, "A1");
  ASSERT_EQ(written.result, Result::kDone) << h.AllMessages();
  EXPECT_EQ(Classes(written.records), "A1/K0/L1/1/J A1/K1/L1/1/J A1/K3/L1/1/ ");
  // The first successful call clears the flag. From then on calls add to the file, which is why
  // the A1 lines are still there after the calls for A9 and A3.
  EXPECT_FALSE(h.ctx.firstWrite.IsSet("aswbkl_upd.imp"));
  EXPECT_EQ(h.messages.front(), "Importdatei : " + path + " fuellen...");

  // A badge without a valid assignment: nothing written, no records.
  written = WriteBadge(h.ctx, "A9");
  ASSERT_EQ(written.result, Result::kDone);
  EXPECT_TRUE(written.records.empty());
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");

  // Only the records of this call.
  written = WriteBadge(h.ctx, "A3");
  ASSERT_EQ(written.result, Result::kDone);
  EXPECT_EQ(Classes(written.records), "A3/K1/L2/2/N ");
  // The file holds the records of all calls in call order, while the returned list above held only
  // those of A3.
  EXPECT_EQ(Harness::ReadFile(path),
            Line("A1", "K0", "L1", "1", "J") + Line("A1", "K1", "L1", "1", "J") +
                Line("A1", "K3", "L1", "1", "") + Line("A3", "K1", "L2", "2", "N"));
}

TEST_P(AswBklTest, FirstCallOfTheRunStartsAfreshEvenWithoutRows) {
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  // Taken while the good folder is set, because the context is pointed at a missing one next and
  // the file is read under this path at the end.
  const std::string path = UpdatePath(h.ctx, "aswbkl_upd.imp");
  // The folder is missing: result 1, the flag stays set, no records.
  h.ctx.outputPath = h.out.path().string() + "/missing";
  const aswbkl::UpdateRecords written = WriteBadge(h.ctx, "A1");
  EXPECT_EQ(written.result, Result::kFileFailed);
  EXPECT_TRUE(
      h.Logged("Oeffnen der Datei " + UpdatePath(h.ctx, "aswbkl_upd.imp") + " fehlgeschlagen"));
  // A failed open must not use up the flag. Otherwise the next call would add to whatever an
  // earlier run had left behind.
  EXPECT_TRUE(h.ctx.firstWrite.IsSet("aswbkl_upd.imp"));
  EXPECT_TRUE(written.records.empty());

  h.ctx.outputPath = h.out.path().string();
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("left from an earlier run\r\n", old);
  std::fclose(old);
  // The badge has no valid assignment, yet the old content has to go, since the flag is still set
  // and this is the first call that succeeds in opening the file.
  EXPECT_EQ(WriteBadge(h.ctx, "A9").result, Result::kDone);
  EXPECT_EQ(Harness::ReadFile(path), "");
}

// Both writers report a missing table with the name of their own query function and the database
// code, but without the closing "fehlgeschlagen." message. Each block has its own Harness, so the
// messages of the first cannot satisfy the checks of the second.
TEST_P(AswBklTest, QueryFailures) {
  db->Exec("QVSYSTEM", "DROP TABLE QVS301BKL;");
  {
    Harness h(*db);
    const std::string path = h.Output("aswbkl.imp");
    EXPECT_EQ(WriteFile(h.ctx, aswbkl::kFileType), Result::kDbFailed);
    EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLOpenAswBkl(). RC: %ld", db::kTableMissing)))
        << h.AllMessages();
    EXPECT_FALSE(h.Logged("Import " + path + " fehlgeschlagen."));
  }
  {
    Harness h(*db);
    h.ctx.outputPath = h.out.path().string();
    const std::string path = UpdatePath(h.ctx, "aswbkl_upd.imp");
    const aswbkl::UpdateRecords written = WriteBadge(h.ctx, "A1");
    EXPECT_EQ(written.result, Result::kDbFailed);
    EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLOpenAswBkl_Sel(). RC: %ld", db::kTableMissing)))
        << h.AllMessages();
    EXPECT_FALSE(h.Logged("Import " + path + " fehlgeschlagen."));
    EXPECT_TRUE(written.records.empty());
    EXPECT_EQ(Harness::ReadFile(path), "");
  }
}

// The validity's edges, with dates stored with a time of day as well as
// without: valid from the start of today and until any time of today.
TEST_P(AswBklTest, ValidityEdgesWithTimesOfDay) {
  // from and until are pieces of SQL, either a date placeholder or the word NULL, and go into the
  // INSERT without quotes.
  struct Case {
    const char* bkl;
    const char* from;
    const char* until;
    bool valid;
  };
  // A start later than 00:00:00 today does not count yet, even if that time has already passed: E2
  // begins at 08:00 and is left out. An end counts through the whole of its day, so E4 is valid in
  // the afternoon too, while E5 ended one second before today.
  const Case cases[] = {
      {"E1", "{TODAY 00:00:00}", "NULL", true},
      {"E2", "{TODAY 08:00:00}", "NULL", false},
      {"E3", "{TODAY-1 23:59:59}", "{TODAY 00:00:00}", true},
      {"E4", "{TODAY-2}", "{TODAY 12:00:00}", true},
      {"E5", "{TODAY-2}", "{TODAY-1 23:59:59}", false},
      {"E6", "{TODAY+1 00:00:00}", "{TODAY+2}", false},
  };
  std::string insert, expected;
  for (const Case& c : cases) {
    insert += Format(
        "INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI) "
        "VALUES ('B1','%s','L1','1','J',%s,%s);\n",
        c.bkl, c.from, c.until);
    // The classes E1 to E6 are listed in ascending order, so lines added in this order match the
    // sorting of the file.
    if (c.valid) expected += Line("B1", c.bkl, "L1", "1", "J");
  }
  // The rows loaded by SetUp are removed first, as their lines would otherwise appear in the full
  // file as well.
  db->Exec("QVSYSTEM", "DELETE FROM QVS301BKL;\n" + insert);
  Harness h(*db);
  const std::string path = h.Output("aswbkl.imp");
  ASSERT_EQ(WriteFile(h.ctx, aswbkl::kFileType), Result::kDone) << h.AllMessages();
  EXPECT_EQ(Harness::ReadFile(path), expected);
}

SSTKEZ_ON_ALL_ENGINES(AswBklTest);

}  // namespace
}  // namespace sstkez
