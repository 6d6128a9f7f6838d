/*
 * Checks the full file of mgsst41p on each engine, with cases that add rows to the shared base
 * data and give the whole expected file. A record stands for one zone of a class on one weekday,
 * sorted by day and then by the zone's from-time. Unlike mgsst20p, a day without entries leaves no
 * blank record, and a zone without from-time is still written.
 */
#include "base/text.h"
#include "db/dialect.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/terminal_fixture.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;

// The plan is the class cut to three characters, so the expected text for class 12345 says "123".
std::string Line(const std::string& terminal, const char* plan, const char* reader,
                 const char* zone, const char* day, const char* from, const char* to) {
  // An empty from-time stays a field of four spaces, so the to-time keeps its column: Z3 has ""
  // and then "1000".
  return testing::Line({{terminal, 255},
                        {"001", 3},
                        {plan, 3},
                        {reader, 2},
                        {zone, 5},
                        {day, 1},
                        {from, 4},
                        {to, 4}});
}

// Has the full width of the terminal field, with a last letter that shows whether the end
// survived.
const std::string kLongName = std::string(254, 'N') + "E";

// Day types 1, 2, 3 and 4 come out as days 5, 6, 1 and 7, so the entry of type 3 is listed first.
// Within day 5 the order is Z1 at 0730, Z2 at 1300, Z0 at 1500; sorting by name would put Z0
// first. In the status case Z4 and Z5 yield no record even though their entries have a NULL
// status.
const testing::FullFileCase kCases[] = {
    {"no reader gives an empty file", "", ""},
    {"days by weekday number, zones by from-time, no record for a day without entries, class cut",
     R"(INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('T1', 7, 'A1', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('12345', 'A1', 'Z0', 1, NULL, NULL), ('12345', 'A1', 'Z2', 1, NULL, NULL),
          ('12345', 'A1', 'Z1', 1, NULL, NULL), ('12345', 'A1', 'Z3', 2, NULL, NULL),
          ('12345', 'A1', 'Z1', 3, NULL, NULL);)",
     Line("T1", "123", "07", "Z1", "1", "0730", "1200") +
         Line("T1", "123", "07", "Z1", "5", "0730", "1200") +
         Line("T1", "123", "07", "Z2", "5", "1300", "2400") +
         Line("T1", "123", "07", "Z0", "5", "1500", "1600") +
         Line("T1", "123", "07", "Z3", "6", "", "1000")},
    {"rows with status 4 or 8 do not count, NULL and 0 do",
     R"(INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A3', 1, 'K1', 8);
        INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
          ('T1', 7, 'A1', NULL, 4), ('T1', 8, 'A1', NULL, 0), ('T1', 9, 'A1', NULL, 8),
          ('T3', 1, 'A3', NULL, NULL);
        INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
          ('K1', 'A1', 'Z1', 1, NULL, 0), ('K1', 'A1', 'Z2', 1, NULL, 4), ('K1', 'A1', 'Z0', 1, NULL, 8),
          ('K1', 'A1', 'Z4', 1, NULL, NULL), ('K1', 'A1', 'Z5', 1, NULL, NULL),
          ('K1', 'A3', 'Z1', 1, NULL, NULL);)",
     Line("T1", "K1", "08", "Z1", "5", "0730", "1200")},
    {"a terminal name of 255 characters",
     "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES ('" + kLongName +
         "', 12, 'A1', NULL, NULL); INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, "
         "ZBRZTB, ZBRSTA) VALUES ('K1', 'A1', 'Z2', 4, NULL, NULL);",
     Line(kLongName, "K1", "12", "Z2", "7", "1300", "2400")},
};

class Mgsst41pTest : public EngineTest {};

TEST_P(Mgsst41pTest, FullFileCases) {
  // The output name must be the one this file type writes, as the helper compares that file with
  // each case.
  testing::ExpectFullFileCases(GetParam(), mgsst41p::kFileType, "mgsst41p.imp", kCases);
}

SSTKEZ_ON_ALL_ENGINES(Mgsst41pTest);

}  // namespace
}  // namespace sstkez
