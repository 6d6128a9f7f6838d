/*
 * Checks the full file of mgsst35p on each engine, and the flag at the end of its records in a
 * plain test without a database. The cases add rows to the shared base data and give the whole
 * expected file, which ExpectFullFileCases compares. A record stands for one entry of a class in
 * the reader's control area, sorted by class and then zone, whatever day type the entry has.
 */
#include "base/text.h"
#include "db/dialect.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/terminal_fixture.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;

// The class appears twice in a record, in full and cut to three characters as plan, so callers
// pass both: "12345" and "123".
std::string Line(const std::string& terminal, const char* cls, const char* reader, const char* plan,
                 const char* area, const char* zone, const char* flag) {
  // The reader number fills two fields in a row, and "001" is the same in every expected record.
  return testing::Line({{terminal, 255},
                        {"001", 3},
                        {cls, 5},
                        {reader, 2},
                        {reader, 2},
                        {plan, 3},
                        {area, 5},
                        {zone, 5},
                        {flag, 1}});
}

// Fills the terminal field exactly; a cut at 254 characters would lose the E.
const std::string kLongName = std::string(254, 'N') + "E";

// The class governing the reader does not limit the records: A1 lists 12345 next to K1, and T4
// gets its record through K2 alone, although area A4 names K1. A NULL time booking gives "0", like
// -1, 2 and 10.
const testing::FullFileCase kCases[] = {
    {"no reader gives an empty file", "", ""},
    {"time booking 1 only for the value 1; a five-character class cut to three as week plan",
     R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z5', 1, -1, NULL), ('K1', 'A1', 'Z1', 1, 0, NULL), ('K1', 'A1', 'Z2', 1, 2, NULL),
          ('K1', 'A1', 'Z3', 1, 10, NULL), ('K1', 'A1', 'Z4', 1, 1, NULL),
          ('12345', 'A1', 'Z2', 1, 1, NULL), ('12345', 'A1', 'Z1', 2, NULL, NULL);)",
     Line("T1", "12345", "07", "123", "A1", "Z1", "0") +
         Line("T1", "12345", "07", "123", "A1", "Z2", "1") +
         Line("T1", "K1", "07", "K1", "A1", "Z1", "0") +
         Line("T1", "K1", "07", "K1", "A1", "Z2", "0") +
         Line("T1", "K1", "07", "K1", "A1", "Z3", "0") +
         Line("T1", "K1", "07", "K1", "A1", "Z4", "1") +
         Line("T1", "K1", "07", "K1", "A1", "Z5", "0")},
    {"rows with status 4 or 8 do not count, NULL and 0 do; only entries of the reader's area",
     R"(INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A3', 1, 'K1', 4), ('A4', 1, 'K1', 0);
        INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
          ('T1', 7, 'A1', NULL, 8), ('T1', 8, 'A1', NULL, 0), ('T1', 9, 'A1', NULL, 4),
          ('T3', 1, 'A3', NULL, NULL), ('T4', 2, 'A4', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z1', 1, 1, 4), ('K1', 'A1', 'Z2', 1, 1, 8), ('K1', 'A1', 'Z3', 1, 1, NULL),
          ('K2', 'A3', 'Z1', 1, 1, NULL), ('K2', 'A4', 'Z1', 1, NULL, 0);)",
     Line("T1", "K1", "08", "K1", "A1", "Z3", "1") + Line("T4", "K2", "02", "K2", "A4", "Z1", "0")},
    {"a terminal name of 255 characters",
     "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('" + kLongName +
         "', 12, 'A1', NULL, NULL); INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, "
         "ZBRZTB, ZBRSTA) VALUES ('K1', 'A1', 'Z1', 1, 1, NULL);",
     Line(kLongName, "K1", "12", "K1", "A1", "Z1", "1")},
};

class Mgsst35pTest : public EngineTest {};

TEST_P(Mgsst35pTest, FullFileCases) {
  // The helper takes the engine, the writer's file type, the name of its output file and the table
  // above, so a new case needs just a new row there.
  testing::ExpectFullFileCases(GetParam(), mgsst35p::kFileType, "mgsst35p.imp", kCases);
}

// Plain TEST, not TEST_P: the function takes just a number, so one run without an engine is
// enough.
TEST(Mgsst35pFlagTest, OnlyTheDigitOneAllowsTimeBookings) {
  const struct {
    // The values catch shortcuts: 11 begins and ends with the digit 1, and 65537 is 65536 + 1,
    // which becomes 1 if cut to 16 bits.
    long long value;
    const char* flag;
  } kFlags[] = {{0, "0"}, {1, "1"}, {2, "0"}, {9, "0"}, {-1, "0"}, {11, "0"}, {65537, "0"}};
  for (const auto& c : kFlags) EXPECT_EQ(mgsst35p::TimeBookingFlag(c.value), c.flag) << c.value;
}

SSTKEZ_ON_ALL_ENGINES(Mgsst35pTest);

}  // namespace
}  // namespace sstkez
