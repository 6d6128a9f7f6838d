/*
 * Runs the mgsst20p writer against a test database on each engine and compares the file's bytes
 * and the log messages with records built by Line. The expected texts carry the rules: one record
 * per zone of a day, a blank record for a day without zones, sorted by terminal, reader, weekday
 * number and zone. A table of cases covers the full file; the other tests also run the update
 * writer, once with a query failing midway and once with a reader in two control areas. Rows and
 * failing views must be in place before a writer runs.
 */
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "db/dialect.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/terminal_fixture.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;
using testing::kTerminalBase;

// The defaults give the blank record of a day without zones: Line("T1", "07", "1") fills terminal,
// reader and day and leaves zone, from and to as spaces.
std::string Line(const std::string& terminal, const char* reader, const char* day,
                 const char* zone = "", const char* from = "", const char* to = "") {
  // The widths add up to 271 characters, the offset at which FullFileCases expects the record end.
  // Changing a width here means changing the numbers there as well.
  return testing::Line({{terminal, 255}, {reader, 2}, {day, 1}, {zone, 5}, {from, 4}, {to, 4}});
}

// Exactly as long as the terminal field. The differing last letter makes a cut by even one
// character show up in the comparison.
const std::string kLongName = std::string(254, 'N') + "E";

// The rows are added on top of kTerminalBase, so a case lists just what it needs beyond that base.
// Expected is the whole file, which makes a surplus record fail the case as surely as a lacking
// one.
struct Case {
  const char* name;
  std::string rows;  // readers, entries and further control areas
  std::string expected;
};

// The day types show up as weekday digits: type 1 is day 5, type 2 is day 6 and type 3 is day 1.
// Two kinds of absence must be kept apart. Z3 on day 6 has no from-time and removes that day's
// record altogether, whereas Z4 and Z5 on day 6 leave the blank record standing. In the "?" case
// both readers show Z2 of class K2, although the first one's own area has class K1, because the
// zones are looked up by the converted name.
const Case kCases[] = {
    {"no reader gives an empty file", "", ""},
    {"days by weekday number, two zones in one day, days without zone",
     R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z2', 1, NULL, NULL), ('K1', 'A1', 'Z1', 1, NULL, 0);)",
     Line("T1", "07", "1") + Line("T1", "07", "5", "Z1", "0730", "1200") +
         Line("T1", "07", "5", "Z2", "1300", "2400") + Line("T1", "07", "6") +
         Line("T1", "07", "7")},
    {"a zone without from-time gives no record, not even a blank one",
     R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z1', 1, NULL, NULL), ('K1', 'A1', 'Z3', 2, NULL, NULL);)",
     Line("T1", "07", "1") + Line("T1", "07", "5", "Z1", "0730", "1200") + Line("T1", "07", "7")},
    {"rows with status 4 or 8 do not count, NULL and 0 do",
     R"(INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A3', 1, 'K1', 8), ('A4', 1, 'K1', 0);
        INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
          ('T1', 7, 'A1', NULL, 0), ('T1', 8, 'A1', NULL, 4), ('T1', 9, 'A1', NULL, 8),
          ('T3', 1, 'A3', NULL, NULL), ('T4', 2, 'A4', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z1', 1, NULL, NULL), ('K1', 'A1', 'Z2', 1, NULL, 4), ('K1', 'A1', 'Z0', 2, NULL, 8),
          ('K1', 'A1', 'Z4', 2, NULL, NULL), ('K1', 'A1', 'Z5', 2, NULL, NULL);)",
     Line("T1", "07", "1") + Line("T1", "07", "5", "Z1", "0730", "1200") + Line("T1", "07", "6") +
         Line("T1", "07", "7") + Line("T4", "02", "1") +
         Line("T4", "02", "5", "Z1", "0730", "1200") + Line("T4", "02", "6") +
         Line("T4", "02", "7")},
    {"the reader's own class governs before its control area's",
     R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', 'K2', NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z1', 1, NULL, NULL), ('K2', 'A1', 'Z2', 1, NULL, NULL);)",
     Line("T1", "07", "1") + Line("T1", "07", "5", "Z2", "1300", "2400") + Line("T1", "07", "6") +
         Line("T1", "07", "7")},
    {"a terminal name of 255 characters, terminals and readers in order",
     "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('" + kLongName +
         "', 12, 'A1', NULL, NULL), ('M1', 3, 'A1', NULL, NULL), ('M1', 10, 'A1', NULL, NULL);"
         "INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES "
         "('K1', 'A1', 'Z1', 3, NULL, NULL);",
     Line("M1", "03", "1", "Z1", "0730", "1200") + Line("M1", "03", "5") + Line("M1", "03", "6") +
         Line("M1", "03", "7") + Line("M1", "10", "1", "Z1", "0730", "1200") +
         Line("M1", "10", "5") + Line("M1", "10", "6") + Line("M1", "10", "7") +
         Line(kLongName, "12", "1", "Z1", "0730", "1200") + Line(kLongName, "12", "5") +
         Line(kLongName, "12", "6") + Line(kLongName, "12", "7")},
    // The zones are looked up by the record's values: a longer name is looked
    // up cut and finds none.
    {"a terminal name longer than the field finds no time zones",
     "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('" +
         std::string(300, 'L') +
         "', 7, 'A1', NULL, NULL); INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, "
         "ZBRSTA) VALUES ('K1', 'A1', 'Z1', 1, NULL, NULL);",
     Line(std::string(255, 'L'), "07", "1") + Line(std::string(255, 'L'), "07", "5") +
         Line(std::string(255, 'L'), "07", "6") + Line(std::string(255, 'L'), "07", "7")},
    // A character Windows-1252 lacks arrives as "?", and the zones of the
    // terminal named so are found for both.
    {"a terminal name with a character Windows-1252 lacks finds the zones of its \"?\" twin",
     "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES "
     "('T\u03b1', 7, 'A1', NULL, NULL), ('T?', 7, 'A1', 'K2', NULL);"
     "INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES "
     "('K1', 'A1', 'Z1', 1, NULL, NULL), ('K2', 'A1', 'Z2', 1, NULL, NULL);",
     Line("T?", "07", "1") + Line("T?", "07", "5", "Z2", "1300", "2400") + Line("T?", "07", "6") +
         Line("T?", "07", "7") + Line("T?", "07", "1") +
         Line("T?", "07", "5", "Z2", "1300", "2400") + Line("T?", "07", "6") +
         Line("T?", "07", "7")},
};

// Adds nothing to EngineTest; the separate type gives these tests their own name and their own
// instantiation at the end.
class Mgsst20pTest : public EngineTest {};

TEST_P(Mgsst20pTest, FullFileCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new database for every case, since the cases reuse T1, A1 and K1 and rows left from one
    // case would show up in the next. This local db hides the fixture's.
    auto db = testing::TestDatabase::Create(GetParam());
    db->Exec("QVSYSTEM", kTerminalBase);
    if (!c.rows.empty()) db->Exec("QVSYSTEM", c.rows);
    Harness h(*db);
    const std::string path = h.Output("mgsst20p.imp");
    // The file exists beforehand, so the comparison also proves that the old content is replaced,
    // even by an empty file when there is no reader. The temporary stream closes at the end of the
    // statement, before the writer runs.
    std::ofstream(path) << "old content";
    ASSERT_EQ(WriteFile(h.ctx, mgsst20p::kFileType), Result::kDone) << h.AllMessages();
    const std::string file = Harness::ReadFile(path);
    EXPECT_EQ(file, c.expected);
    // Checks the record end with literal numbers, independent of the helper that built the
    // expected text: 255+2+1+5+4+4 = 271 characters of fields plus the three of "x\r\n" make 274.
    // The second record thus ends with the characters at 545 to 547. An empty file skips the loop.
    for (std::size_t pos = 0; pos < file.size(); pos += 274) {
      EXPECT_EQ(file.substr(pos + 271, 3), "x\r\n");
    }
    EXPECT_EQ(h.messages.front(), "Importdatei: " + path + " fuellen...");
    EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
  }
}

// A failure in a nested query keeps the records written before it, closes
// every query (the connection stays usable) and logs the writer's message.
TEST_P(Mgsst20pTest, FailureInsideADay) {
  // Z1 and ZX share day type 1, hence day 5, and Z1 sorts first. When ZX fails, the blank record
  // of day 1 and the one of Z1 are already written, which is what the update file is expected to
  // keep.
  const std::string rows =
      R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', NULL, NULL);
         INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
           ('K1', 'A1', 'Z1', 1, NULL, NULL), ('K1', 'A1', 'ZX', 1, NULL, NULL);
         INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA) VALUES ('ZX', 0, 60, NULL);)";
  {
    // The opening hours of ZX cannot be read.
    db->Exec("QVSYSTEM", kTerminalBase);
    db->Exec("QVSYSTEM", rows);
    // Only ZUZVON of the row ZX fails. Z1 stays readable, so the failure comes in the middle of a
    // day and not at its start.
    db->Exec("QVSYSTEM", testing::FailingView(GetParam(), "QVS402ZUZ", "ZUZNUM, ZUZBIS, ZUZSTA",
                                              "ZUZVON", "ZUZNUM = 'ZX'", "ZUZNUM"));
    // Both writers run on the same database, one after the other, so the second also depends on
    // the first having left it usable.
    for (bool update : {false, true}) {
      SCOPED_TRACE(update ? "update writer" : "full writer");
      Harness h(*db);
      // UpdatePath gets just the context and a file name, so the folder has to be in the context
      // before the path is formed.
      h.ctx.outputPath = h.out.path().string();
      const std::string path =
          update ? UpdatePath(h.ctx, "mgsst20p_upd.imp") : h.Output("mgsst20p.imp");
      const Result result = update ? testing::WriteUpdate(h.ctx, mgsst20p::kFileType, "A1")
                                   : WriteFile(h.ctx, mgsst20p::kFileType);
      EXPECT_EQ(result, Result::kDbFailed);
      // A full file that failed is not put in place.
      EXPECT_EQ(Harness::ReadFile(path),
                update ? Line("T1", "07", "1") + Line("T1", "07", "5", "Z1", "0730", "1200") : "");
      ASSERT_GE(h.messages.size(), 2u);
      // Looks for the text at the very start of the third message from the end; rfind with
      // position 0 is a prefix test. The minus sign demands a negative code, but its digits are
      // left open because the test runs on several engines.
      EXPECT_EQ(h.messages.at(h.messages.size() - 3)
                    .rfind("Fehler in Fkt. SQLOpenS20PUhrZeit(). RC: -", 0),
                0u)
          << h.AllMessages();
      EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
      // A second writer on the same context is the proof that no query stayed open. Records of
      // mgsst35p hold no opening hours, so the view that still fails for ZX does not stop it.
      h.Output("mgsst35p.imp");
      EXPECT_EQ(WriteFile(h.ctx, mgsst35p::kFileType), Result::kDone) << h.AllMessages();
    }
  }
  {
    // The day type of today's calendar row cannot be read: only the time-zone
    // query reads it. The two writers name this failure differently.
    auto fresh = testing::TestDatabase::Create(GetParam());
    // The fixture's database still has the view that fails for ZX. A second one keeps the two
    // failures apart, so the message can come from the calendar alone.
    fresh->Exec("QVSYSTEM", kTerminalBase);
    fresh->Exec("QVSYSTEM", rows);
    // KALNUM and KALDTM stay readable and just KALTTP fails, for rows of day type 1. The list of
    // days can therefore still be read, while the search for a day's zones breaks.
    fresh->Exec("QVSYSTEM", testing::FailingView(GetParam(), "QVS133KAL", "KALNUM, KALDTM",
                                                 "KALTTP", "KALTTP = 1", "KALDTM"));
    const struct {
      bool update;
      const char* message;
    } kPlanFailures[] = {{false, "Fehler in Fkt. SQLFetchS20P(). RC: -"},
                         {true, "Fehler in Fkt. SQLFetchS20PTagesPlan(). RC: -"}};
    for (const auto& c : kPlanFailures) {
      SCOPED_TRACE(c.message);
      Harness h(*fresh);
      h.ctx.outputPath = h.out.path().string();
      const std::string path =
          c.update ? UpdatePath(h.ctx, "mgsst20p_upd.imp") : h.Output("mgsst20p.imp");
      EXPECT_EQ(c.update ? testing::WriteUpdate(h.ctx, mgsst20p::kFileType, "A1")
                         : WriteFile(h.ctx, mgsst20p::kFileType),
                Result::kDbFailed);
      // Keeps size() - 3 from wrapping around, as the size is unsigned.
      ASSERT_GE(h.messages.size(), 3u);
      EXPECT_EQ(h.messages.at(h.messages.size() - 3).rfind(c.message, 0), 0u) << h.AllMessages();
      EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
      // Leaves open how far the writer got: the file may be empty, or begin with the blank record
      // of day 1 if the failure came later. Any other beginning is an error.
      EXPECT_TRUE(Harness::ReadFile(path).empty() ||
                  Harness::ReadFile(path).rfind(Line("T1", "07", "1"), 0) == 0);
    }
  }
}

// A reader with rows in two control areas, each with its own calendar and
// governing class: a day lists the zones of both areas, in the full file and
// in the update file of either area, with the fast paths and without.
TEST_P(Mgsst20pTest, ReaderInTwoControlAreas) {
  db->Exec("QVSYSTEM", kTerminalBase);
  // The two calendars give the same dates opposite day types, so a mix-up changes the result: by
  // A1's calendar Z0 (type 2) would land on tomorrow and Z2 (type 1) on today.
  db->Exec("QVSYSTEM", R"(
    INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A2', 2, 'K2', NULL);
    INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP) VALUES (2, {TODAY}, 2), (2, {TODAY+1}, 1);
    INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
      ('T1', 7, 'A1', NULL, NULL), ('T1', 7, 'A2', NULL, NULL);
    INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
      ('K1', 'A1', 'Z1', 1, NULL, NULL), ('K2', 'A2', 'Z2', 1, NULL, NULL),
      ('K2', 'A2', 'Z0', 2, NULL, NULL);)");
  // Today: Z1 through A1 (day type 1), Z0 through A2 (day type 2); tomorrow
  // Z2 through A2. A2's calendar has no later day in the window.
  const std::string today =
      Line("T1", "07", "5", "Z0", "1500", "1600") + Line("T1", "07", "5", "Z1", "0730", "1200");
  // Z0 precedes Z1 in today's records although it opens later, 1500 against 0730: zones are sorted
  // by name across both areas, not by time or by area.
  const std::string tomorrow = Line("T1", "07", "6", "Z2", "1300", "2400");
  // The days come from the selected area and the zones from all areas of the reader. Days 1 and 7
  // are thus blank records through A1's calendar, and the update for A2 has just days 5 and 6.
  const std::string areaA1 = Line("T1", "07", "1") + today + tomorrow + Line("T1", "07", "7");
  const struct {
    const char* selection;  // nullptr: the full file
    std::string expected;
  } files[] = {{nullptr, areaA1}, {"A1", areaA1}, {"A2", today + tomorrow}};
  for (bool reference : {false, true}) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(f.selection != nullptr ? f.selection : "full") +
                   (reference ? ", reference mode" : ""));
      Harness h(*db);
      // Has to be set before the writer runs. Both modes are held to the same expected text, so a
      // fast path that changes a record or its order fails here.
      h.ctx.db().SetReference(reference);
      h.ctx.outputPath = h.out.path().string();
      const std::string path =
          f.selection != nullptr ? UpdatePath(h.ctx, "mgsst20p_upd.imp") : h.Output("mgsst20p.imp");
      ASSERT_EQ(f.selection != nullptr
                    ? testing::WriteUpdate(h.ctx, mgsst20p::kFileType, f.selection)
                    : WriteFile(h.ctx, mgsst20p::kFileType),
                Result::kDone)
          << h.AllMessages();
      EXPECT_EQ(Harness::ReadFile(path), f.expected);
    }
  }
}

// A TEST_P body runs only for the parameters instantiated for its fixture; this line supplies the
// engines.
SSTKEZ_ON_ALL_ENGINES(Mgsst20pTest);

}  // namespace
}  // namespace sstkez
