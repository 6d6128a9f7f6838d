// The seven-day calendar window of the terminal control files (20P, 41P) over
// both text forms SQLite stores dates in: every engine must find the same
// days, at the window's edges and just outside them.
#include <string>

#include "base/text.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst41p.h"
#include "support/engine_test.h"
#include "support/fixtures.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// Day `offset` from today as a literal, with `time` (" HH:MM:SS" or "")
// appended inside the quotes.
std::string Day(int offset, const char* time) {
  // The expanded date arrives with its quotes, so the closing one is removed, the time appended
  // and the quote put back: '2024-03-06' with " 23:59:59" becomes '2024-03-06 23:59:59'. The %+d
  // keeps the sign that the placeholder needs, also for 0.
  const std::string day = testing::ExpandDates(Format("{TODAY%+d}", offset));
  return day.substr(0, day.size() - 1) + time + "'";
}

// One calendar row and one weekday row for the same day, each with its own time suffix, so that
// the two text forms can be mixed. `inWindow` tells whether the pair gives one record or none.
struct Case {
  const char* name;
  int offset;           // the day, from today
  const char* calTime;  // appended to the calendar row's date
  const char* bakTime;  // appended to the weekday row's date
  bool inWindow;
};

constexpr const char* kMidnight = " 00:00:00";
constexpr const char* kMorning = " 10:30:00";

// The window runs from today at midnight to today+6 at midnight, both included, and a short date
// counts as midnight. That is why 10:30 is inside on today but outside on today+6. The two rows
// must also agree in date and time: short matches 00:00:00, but not 10:30:00.
const Case kCases[] = {
    {"today, both short", 0, "", "", true},
    {"today, calendar row with time of day", 0, kMidnight, "", true},
    {"today, weekday row with time of day", 0, "", kMidnight, true},
    {"today+6, both with time of day", 6, kMidnight, kMidnight, true},
    {"today+6, calendar row short", 6, "", kMidnight, true},
    {"today+6, weekday row short", 6, kMidnight, "", true},
    {"yesterday, short", -1, "", "", false},
    {"yesterday at its last second", -1, " 23:59:59", " 23:59:59", false},
    {"today+7, short", 7, "", kMidnight, false},
    {"today+7, with time of day", 7, kMidnight, kMidnight, false},
    {"today in the morning on both rows", 0, kMorning, kMorning, true},
    {"today in the morning against midnight is another date", 0, kMorning, "", false},
    {"today+6 in the morning lies after the window", 6, kMorning, kMorning, false},
};

class CalendarWindowTest : public EngineTest {};

TEST_P(CalendarWindowTest, BothDateFormsAtTheWindowEdges) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // This local database hides the fixture's `db`. Each case needs its own, because rows left
    // from an earlier case could lie in the window and add records.
    auto db = testing::TestDatabase::Create(GetParam());
    // Apart from the two dates, the rows are the same in each case and link up completely: reader
    // 7 of T1 belongs to A1, whose K1 entry leads to Z1 for day type 1. A missing record can
    // therefore only come from the dates. Z1's times are minutes since midnight: 450 is 0730 and
    // 720 is 1200.
    db->Exec("QVSYSTEM",
             "INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A1', 1, 'K1', NULL);"
             "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES "
             "('T1', 7, 'A1', NULL, NULL);"
             "INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES "
             "('K1', 'A1', 'Z1', 1, NULL, NULL);"
             "INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA) VALUES ('Z1', 450, 720, NULL);"
             "INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP) VALUES (1, " +
                 Day(c.offset, c.calTime) +
                 ", 1);"
                 "INSERT INTO QVS133BAK (BAKDTM, BAKWTG) VALUES (" +
                 Day(c.offset, c.bakTime) + ", 3);");
    Harness h(*db);
    const std::string path20 = h.Output("mgsst20p.imp");
    ASSERT_EQ(WriteFile(h.ctx, mgsst20p::kFileType), Result::kDone) << h.AllMessages();
    // A day outside the window is not an error: the result is still kDone and the file is empty.
    EXPECT_EQ(
        Harness::ReadFile(path20),
        c.inWindow
            ? testing::Line({{"T1", 255}, {"07", 2}, {"3", 1}, {"Z1", 5}, {"0730", 4}, {"1200", 4}})
            : "");
    const std::string path41 = h.Output("mgsst41p.imp");
    ASSERT_EQ(WriteFile(h.ctx, mgsst41p::kFileType), Result::kDone) << h.AllMessages();
    // The same rows must pass or fail here as in the 20P file. The record additionally carries
    // "001" and K1, and it puts Z1 before the weekday instead of after it.
    EXPECT_EQ(Harness::ReadFile(path41), c.inWindow ? testing::Line({{"T1", 255},
                                                                     {"001", 3},
                                                                     {"K1", 3},
                                                                     {"07", 2},
                                                                     {"Z1", 5},
                                                                     {"3", 1},
                                                                     {"0730", 4},
                                                                     {"1200", 4}})
                                                    : "");
  }
}

SSTKEZ_ON_ALL_ENGINES(CalendarWindowTest);

}  // namespace
}  // namespace sstkez
