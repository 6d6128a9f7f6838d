/*
 * Checks the holiday export, which combines system-wide terminals with the holidays of each tenant
 * schema and translates the holiday text into the terminal's language. The SQL constants hold rows
 * that must appear next to rows that must be filtered out, and Expected lists by hand what should
 * remain for one tenant. Its `translated` switch serves both tests, because losing the translation
 * table changes only the text field. Dates are given relative to the current year, so the data
 * stays valid whenever the tests run.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/terminal/ftg.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::AddTenant;
using testing::EngineTest;
using testing::Harness;

// T01 has two readers in Z1 and language 1; T02 reads in Z2 with a NULL
// language; T03's control area does not exist; T04 is missing from the
// terminal table.
constexpr const char* kTerminals = R"(
INSERT INTO QVS402ZKO (ZKONUM) VALUES ('Z1');
INSERT INTO QVS402ZKO (ZKONUM) VALUES ('Z2');
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) VALUES ('T02', 1, 'Z2');
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) VALUES ('T01', 1, 'Z1');
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) VALUES ('T01', 2, 'Z1');
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) VALUES ('T03', 1, 'Z9');
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) VALUES ('T04', 1, 'Z1');
INSERT INTO QVS1140TRM (TRMNAM, TRMSPR) VALUES ('T01', 1);
INSERT INTO QVS1140TRM (TRMNAM, TRMSPR) VALUES ('T02', NULL);
INSERT INTO QVS1140TRM (TRMNAM, TRMSPR) VALUES ('T03', 0);
)";

// Rows that must not appear are type 2, whose TT2FTG is 0, and the last second of YEAR-2, just
// before the earliest exported year. A translation is found by number plus '#', field name and
// language together. For type 100 in language 0 only near misses exist, a wrong field name and a
// key without the hash, so its own text must be used.
constexpr const char* kHolidays = R"(
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (7, 'Feiertag', 'F', 1);
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (2, 'Brueckentag', 'B', 0);
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (3, 'Ostermontag-Feiertag-XY', 'O', 1);
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (100, 'Hundert', NULL, 1);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR+1}-05-01', 7);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR-1}-01-01', 7);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR-2}-12-31 23:59:59', 7);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR}-06-01', 2);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (2, '{YEAR}-04-10', 3);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR}-04-10', 3);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES (1, '{YEAR}-12-24 13:30:00', 100);
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('7#', 'TT2TXT', 1, 'Holiday');
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT)
  VALUES ('7#', 'TT2TXT', 0, 'Jour ferie de vingt-cinq!');
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('3#', 'TT2TXT', 1, NULL);
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('3#', 'TT2TXT', 0, '');
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('100#', 'TT2TXT', 1, 'Hundred');
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('100#', 'TT2TXX', 0, 'wrong field');
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES ('100', 'TT2TXT', 0, 'no hash');
)";

// Unlike the TODAY placeholder, this one expands without quotes, so the result can go straight
// into a record field.
std::string Year(int offset) { return testing::ExpandDates(Format("{YEAR%+d}", offset)); }

// One expected record without licence and tenant, which Expected adds. Both texts are already cut
// to the 20 characters of the field.
struct Holiday {
  const char* terminal;
  int yearOffset;
  const char* monthDay;
  const char* text;   // with translations
  const char* plain;  // untranslated
  const char* krt;
  const char* calendar;
};

// Expected records of kHolidays for one tenant, with or without the
// translations (a missing translation table leaves every text untranslated).
std::string Expected(const std::string& licence, const std::string& tenant, bool translated) {
  // The order is part of the expectation: terminal, then date, then calendar number, as the two
  // 0410 rows show. T01 gets each holiday once although it has two readers. The 25-character
  // French text ends after "vingt-", and a NULL or empty translation falls back to the holiday's
  // own text.
  static const Holiday kRows[] = {
      {"T01", -1, "0101", "Holiday", "Feiertag", "F", "1"},
      {"T01", 0, "0410", "Ostermontag-Feiertag", "Ostermontag-Feiertag", "O", "1"},  // NULL text
      {"T01", 0, "0410", "Ostermontag-Feiertag", "Ostermontag-Feiertag", "O", "2"},
      {"T01", 0, "1224", "Hundred", "Hundert", "", "1"},  // four-character key
      {"T01", 1, "0501", "Holiday", "Feiertag", "F", "1"},
      {"T02", -1, "0101", "Jour ferie de vingt-", "Feiertag", "F", "1"},  // NULL language: 0
      {"T02", 0, "0410", "Ostermontag-Feiertag", "Ostermontag-Feiertag", "O", "1"},  // empty text
      {"T02", 0, "0410", "Ostermontag-Feiertag", "Ostermontag-Feiertag", "O", "2"},
      {"T02", 0, "1224", "Hundert", "Hundert", "", "1"},
      {"T02", 1, "0501", "Jour ferie de vingt-", "Feiertag", "F", "1"},
  };
  std::string out;
  for (const Holiday& r : kRows) {
    const std::string year = Year(r.yearOffset);
    // The year is written twice, once as its own field and once as the start of the eight-digit
    // date. A time of day in the source, such as 13:30 on 24 December, leaves no trace in the
    // record.
    out += testing::Line({{r.terminal, 255},
                          {licence, 5},
                          {tenant, 5},
                          {year, 4},
                          {year + r.monthDay, 8},
                          {translated ? r.text : r.plain, 20},
                          {r.krt, 1},
                          {r.calendar, 3}});
  }
  return out;
}

class FtgTest : public EngineTest {};

// The tenant without holidays is added first. It contributes no records, but its schema line must
// still be logged.
TEST_P(FtgTest, HolidaysPerTerminalWithTranslations) {
  db->Exec("QVSYSTEM", kTerminals);
  AddTenant(*db, "L0002", "2", "M002");  // no holidays
  AddTenant(*db, "L0001", "1", "M001");
  db->CreateTenantSchema("M001");
  db->CreateTenantSchema("M002");
  db->Exec("M001", kHolidays);
  Harness h(*db);
  const std::string path = h.Output("ftg.imp");
  ASSERT_EQ(WriteFile(h.ctx, ftg::kFileType), Result::kDone) << h.AllMessages();
  const std::string content = Harness::ReadFile(path);
  EXPECT_EQ(content, Expected("L0001", "1", true));
  // The fields take 255 + 5 + 5 + 4 + 8 + 20 + 1 + 3 = 301 characters; with "x", CR and LF a
  // record is 304 long.
  for (std::size_t pos = 0; pos < content.size(); pos += 304) {
    EXPECT_EQ(content.substr(pos + 301, 3), "x\r\n");
  }
  EXPECT_EQ(h.messages.front(), "Importdatei: " + path + " fuellen...");
  EXPECT_TRUE(h.Logged("Schema:M002 Lizenz:L0002 Mandant:2"));
  EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
}

// The two tables differ in weight: without translations the export carries on, without calendar
// days it stops. In both cases the damage is confined to the second of three tenants, which shows
// what happens before and after it.
TEST_P(FtgTest, MissingTables) {
  struct Case {
    const char* name;
    const char* dropInSecond;
    Result result;
    bool translated;  // of the second tenant's records
    // Compared only when the export fails; the case that succeeds leaves it empty.
    std::string message;
  } cases[] = {
      // A lookup that fails only means no translation.
      {"translation table", "DROP TABLE QVS122DI2;", Result::kDone, false, ""},
      {"calendar-day table", "DROP TABLE QVS133KA2;", Result::kDbFailed, false,
       Format("Fehler in Fkt. SQLOpenFtg(). RC: %ld", db::kTableMissing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts over with an intact database, since the previous case dropped a table in M002.
    db = testing::TestDatabase::Create(GetParam());
    db->Exec("QVSYSTEM", kTerminals);
    AddTenant(*db, "L0001", "1", "M001");
    AddTenant(*db, "L0002", "2", "M002");
    AddTenant(*db, "L0003", "3", "M001");
    db->CreateTenantSchema("M001");
    db->CreateTenantSchema("M002");
    db->Exec("M001", kHolidays);
    db->Exec("M002", kHolidays);
    db->Exec("M002", c.dropInSecond);
    Harness h(*db);
    const std::string path = h.Output("ftg.imp");
    EXPECT_EQ(WriteFile(h.ctx, ftg::kFileType), c.result) << h.AllMessages();
    std::string expected = Expected("L0001", "1", true);
    if (c.result == Result::kDone) {
      // The third tenant uses M001 again and must be translated, so a failed lookup in M002 may
      // not switch translation off for the tenants after it. In the failing case neither the
      // second nor the third tenant adds anything.
      expected += Expected("L0002", "2", c.translated) + Expected("L0003", "3", true);
      EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
    } else {
      EXPECT_TRUE(h.Logged(c.message)) << h.AllMessages();
      EXPECT_EQ(h.messages.back(), "Import " + path + " fehlgeschlagen.");
    }
    // A failed file is not put in place: its records as written.
    const bool done = c.result == Result::kDone;
    EXPECT_EQ(std::filesystem::exists(path), done);
    // The file is read only after success; otherwise the comparison uses the text the Harness kept
    // from the abandoned output.
    EXPECT_EQ(done ? Harness::ReadFile(path) : h.discarded, expected);
  }
}

SSTKEZ_ON_ALL_ENGINES(FtgTest);

}  // namespace
}  // namespace sstkez
