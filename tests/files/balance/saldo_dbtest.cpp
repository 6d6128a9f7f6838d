/*
 * Runs the balance export end to end on the database engines and checks the written lines column
 * by column. A test registers tenants and badges, adds balance rows and calls Run, which places
 * the optional configuration and bonus files, starts WriteFile and splits the output into lines;
 * Field then cuts single columns out of them. Rows are dated relative to the current day, because
 * the export picks its rows by today's and yesterday's date. Tests with several cases put a new
 * database into db for each one, so rows do not leak from case to case.
 */
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/balance/saldo.h"
#include "files/balance/saldo_queries.h"
#include "support/engine_test.h"

namespace sstkez {
namespace {

// A balance line: 431 characters of fields, then "x".
constexpr std::size_t kLineLength = 432;

using testing::EngineTest;
using testing::Harness;

// Ten characters without a sign. Columns W02 to W16 show it when no row was found, and W07 also
// shows it for a stored 0, whereas a minute column prints a zero it has read as "+     0,00".
constexpr const char* kZero = "      0,00";
const std::string kBlankFlex(20, ' ');

// A date of the host's local clock `days` from today, formatted by `format`.
std::string LocalDate(int days, const char* format) {
  // The day offset may leave the month: on the 1st with -1 the day becomes 0, and mktime turns
  // that into the last day of the month before.
  const std::time_t now = std::time(nullptr);
  std::tm t = *std::localtime(&now);
  t.tm_mday += days;
  // Noon keeps the date right when the clock change between the two days moves the time by an
  // hour.
  t.tm_hour = 12;
  std::mktime(&t);
  // Room for 15 characters and the terminator. A format with a longer result would make strftime
  // return 0 and leave the buffer unusable.
  char buf[16];
  std::strftime(buf, sizeof buf, format, &t);
  return buf;
}

// One field of a balance line by its name (Idn, Sto, Liz, Mnd, W01..W16,
// F01..F10, Akp), with its blanks.
std::string Field(const std::string& line, const std::string& name) {
  // The columns follow each other without separators: 68 characters of identification, W01 as a
  // date of 8, fifteen values of 10, ten flexible texts of 20 and Akp with 5. They add up to 431,
  // and the closing "x" is the last character.
  std::size_t start = 0, width = 0;
  if (name == "Idn") {
    start = 0, width = 50;
  } else if (name == "Sto") {
    start = 50, width = 8;
  } else if (name == "Liz") {
    start = 58, width = 5;
  } else if (name == "Mnd") {
    start = 63, width = 5;
  } else if (name == "W01") {
    start = 68, width = 8;
  } else if (name == "Akp") {
    start = 426, width = 5;
  } else {
    // W01 was handled above, so n is at least 2 for the value columns and n - 2 cannot wrap. W05
    // starts at 76 + 3 * 10 = 106 and F10 at 226 + 9 * 20 = 406.
    const auto n = static_cast<std::size_t>(std::stoi(name.substr(1)));
    if (name[0] == 'W') start = 76 + (n - 2) * 10, width = 10;
    if (name[0] == 'F') start = 226 + (n - 1) * 20, width = 20;
  }
  return line.substr(start, width);
}

// Takes a copy, because TrimRight changes its argument in place.
std::string Trimmed(std::string text) {
  TrimRight(text);
  return text;
}

// The result starts as a failure, so a run that never got as far as WriteFile cannot pass for a
// finished one.
struct SaldoRun {
  Result result = Result::kDbFailed;
  std::string file;
  std::vector<std::string> lines;  // without CR LF
};

// db comes from EngineTest and is created for the engine given by the test parameter. Tenants and
// badge assignments go into QVSYSTEM, persons and balances into the schema of the tenant, so
// AddTenant has to come before AddBadge.
class SaldoTest : public EngineTest {
 protected:
  void AddTenant(const std::string& licence, const std::string& number, const std::string& schema,
                 const std::string& site, bool createSchema = true) {
    db->Exec("QVSYSTEM",
             Format("INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDSCH, MNDSTO, "
                    "MNDKON) VALUES ('%s','%s','Mandant %s','%s','%s',0);",
                    licence.c_str(), number.c_str(), number.c_str(), schema.c_str(), site.c_str()));
    // Without this step the tenant is registered but has no tables, which makes the export fail
    // when it reaches that tenant.
    if (createSchema) db->CreateTenantSchema(schema);
  }

  // A badge assigned to person `pnr` of tenant `number` in `schema`; `from`
  // and `until` are SQL literals or NULL. `person` false leaves the person
  // out of the tenant schema.
  void AddBadge(const std::string& schema, const std::string& badge, const std::string& pnr,
                const std::string& number, const std::string& from = "{TODAY-30}",
                const std::string& until = "NULL", bool person = true) {
    // Licence and badge site are derived from the tenant number: "2" gives L2 and S2. The tenant
    // must therefore be registered with the matching licence. The two dates are inserted without
    // quotes, so that NULL and placeholders such as {TODAY-30} work.
    db->Exec("QVSYSTEM",
             Format("INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWLIZ, ASWMND) "
                    "VALUES ('%s','%s',%s,%s,'L%s','%s');"
                    "INSERT INTO QVS113AWV (AWVNUM, AWVSTO) VALUES ('%s','S%s');",
                    badge.c_str(), pnr.c_str(), from.c_str(), until.c_str(), number.c_str(),
                    number.c_str(), badge.c_str(), number.c_str()));
    if (person) {
      db->Exec(schema,
               Format("INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('%s','P');", pnr.c_str()));
    }
  }

  // Runs the writer with a working folder two levels below the harness
  // folder, so that the bonus file lies in <harness>/transfer/ARVO.
  static SaldoRun Run(Harness& h, const std::optional<std::string>& ini,
                      const std::optional<std::string>& bonus) {
    const auto workDir = h.out.path() / "Programme" / "sstkez";
    std::filesystem::create_directories(workDir);
    // Binary mode keeps the line ends exactly as the test wrote them, since their form is part of
    // what is tested.
    if (ini) std::ofstream(workDir / "SaldoKEZ.ini", std::ios::binary) << *ini;
    if (bonus) {
      const auto bonusDir = h.out.path() / "transfer" / "ARVO";
      std::filesystem::create_directories(bonusDir);
      std::ofstream(bonusDir / "PraemienARVO.txt", std::ios::binary) << *bonus;
    }
    SaldoRun run;
    const std::string path = h.Output("saldo.imp");
    // The working folder has to be set before WriteFile, which finds both the configuration and
    // the bonus file from there.
    h.ctx.workDir = workDir;
    run.result = WriteFile(h.ctx, saldo::kFileType);
    // A failed file is not put in place: its records as written.
    EXPECT_EQ(std::filesystem::exists(path), run.result == Result::kDone);
    // After a failure the records come from the harness, so tests can still see which lines were
    // written before the run stopped.
    run.file = run.result == Result::kDone ? Harness::ReadFile(path) : h.discarded;
    for (std::size_t pos = 0; pos < run.file.size();) {
      const std::size_t end = run.file.find("\r\n", pos);
      // Leaving the loop is necessary: npos + 2 wraps around to 1, and the search would start
      // again from there without end.
      if (end == std::string::npos) {
        ADD_FAILURE() << "line without CR LF";
        break;
      }
      run.lines.push_back(run.file.substr(pos, end - pos));
      EXPECT_EQ(run.lines.back().size(), kLineLength);
      pos = end + 2;
    }
    return run;
  }
};

// Both limits are inclusive and compared with today at midnight. A start today at a later time of
// day is therefore still in the future (B10), while an end date of today still counts (B04). At
// least one of the two dates must be set, and the person must exist in the tenant's schema.
TEST_P(SaldoTest, BadgesValidTodayOfTheTenant) {
  AddTenant("L1", "1", "M001", "1000");
  AddTenant("L2", "2", "M002", "1000");
  struct Badge {
    const char* badge;
    const char* from;
    const char* until;
    bool person;
    bool selected;
  } badges[] = {
      {"B01", "{TODAY-30}", "NULL", true, true},       // open end
      {"B02", "{TODAY}", "NULL", true, true},          // from today
      {"B03", "{TODAY+1}", "NULL", true, false},       // from tomorrow
      {"B04", "NULL", "{TODAY}", true, true},          // until today, no start
      {"B05", "NULL", "{TODAY-1}", true, false},       // ended yesterday
      {"B06", "{TODAY-5}", "{TODAY+5}", true, true},   // both dates
      {"B07", "{TODAY-5}", "{TODAY-1}", true, false},  // both dates, ended
      {"B08", "NULL", "NULL", true, false},            // neither date
      {"B09", "{TODAY-5}", "NULL", false, false},      // no such person in the tenant
      {"B10", "{NOW}", "NULL", true, false},           // from today at a time of day
  };
  // Incremented before use, so B01 belongs to person 1001 and B10 to person 1010.
  int pnr = 1000;
  for (const Badge& b : badges) {
    AddBadge("M001", b.badge, std::to_string(++pnr), "1", b.from, b.until, b.person);
  }
  // A badge of the other tenant and a second site row of one badge.
  AddBadge("M002", "C01", "2001", "2");
  // B01 now has two site rows with the same site, yet the expected list holds it once: the second
  // row must not produce a second line.
  db->Exec("QVSYSTEM", "INSERT INTO QVS113AWV (AWVNUM, AWVSTO) VALUES ('B01','S1');");

  Harness h(*db);
  const SaldoRun run = Run(h, std::nullopt, std::nullopt);
  ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
  std::vector<std::string> got;
  for (const auto& line : run.lines) got.push_back(Trimmed(Field(line, "Idn")));
  // The order is part of the check: badges in ascending order within a tenant, and the first
  // tenant before the second.
  std::vector<std::string> expected;
  for (const Badge& b : badges) {
    if (b.selected) expected.push_back(b.badge);
  }
  expected.push_back("C01");
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Field(run.lines.back(), "Sto"), "S2      ");
  EXPECT_EQ(Field(run.lines.back(), "Liz"), "L2   ");
  EXPECT_EQ(Field(run.lines.back(), "Mnd"), "2    ");
  EXPECT_TRUE(h.Logged("Schema:M001 Lizenz:L1 Mandant:1")) << h.AllMessages();
  EXPECT_TRUE(h.Logged("Import " + h.ctx.outputPath + " fertig."));
}

// Compares the whole file, so this test fixes the exact line layout. Identification takes 50 + 8 +
// 5 + 5 characters, the date W01 is blank, and a person without a traffic light row gets -1 in
// Akp.
TEST_P(SaldoTest, BadgeWithoutBalanceRowsHasTheInitialTexts) {
  AddTenant("L1", "1", "M001", "1000");
  AddBadge("M001", "A1001", "1001", "1");
  Harness h(*db);
  const SaldoRun run = Run(h, std::nullopt, std::nullopt);
  ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
  std::string expected =
      "A1001" + std::string(45, ' ') + "S1      L1   1    " + std::string(8, ' ');
  // One text for each of the columns W02 to W16.
  for (int i = 0; i < 15; ++i) expected += kZero;
  expected += std::string(200, ' ') + "   -1x\r\n";
  EXPECT_EQ(run.file, expected);
  // The complete list is compared, so an additional message or another order fails too. Without a
  // configuration file the flexible columns are reported as NO.
  EXPECT_EQ(h.messages, (std::vector<std::string>{
                            "Importdatei : " + h.ctx.outputPath + " fuellen...",
                            "Flexible Saldenwerte: NO",
                            "Schema:M001 Lizenz:L1 Mandant:1",
                            "Import " + h.ctx.outputPath + " fertig.",
                        }));
}

// Rows of every balance table for person 1001, with older, later and other
// rows that must not be chosen.
std::string EveryRowFixture() {
  // The years are computed here because the carry-over goes by the current year but the yearly
  // shift-free row by the year of yesterday. On 1 January these two differ.
  const std::string year = LocalDate(0, "%Y");
  const std::string lastYear = std::to_string(std::stoi(year) - 1);
  const std::string yesterdaysYear = LocalDate(-1, "%Y");
  // The four %s take the years in the order of the rows: current, last, current, and yesterday's
  // year. Placeholders in braces pass through Format and are replaced when the statements are
  // executed.
  return Format(
      "INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG) VALUES "
      "('1001','%s',2.5,30,1), ('1001','%s',9,9,9), ('1002','%s',7,7,7);"
      "INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG) VALUES "
      "('1001',{TODAY-3},10,10,10), ('1001',{TODAY},12.5,-3,0), ('1001',{TODAY+1},8,8,8);"
      "INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZANS, SFZGEN, SFZRST, SFZVPL, SFZANT) VALUES "
      "('1001',{TODAY-1},1,2,3,4,5), ('1001',{TODAY-2},9,9,9,9,9);"
      "INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG) VALUES ('1001','%s',6.25);"
      "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, "
      "TGBVT3, TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7) VALUES "
      "('1001',{TODAY-2},1,1,1,1,1,1,1,1,1,1,1,1,1,1,1),"
      "('1001',{TODAY-1},1,100,25,-100,10,0,0,1439,0,119,0,-59,0,30,30),"
      "('1001',{TODAY},1,2,2,2,2,2,2,2,2,2,2,2,2,2,2);"
      "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES "
      "('1001',{TODAY-2},1), ('1001',{TODAY-1},2), ('1001',{TODAY},3);",
      year.c_str(), lastYear.c_str(), year.c_str(), yesterdaysYear.c_str());
}

// Each day balance is the sum of a TGBSA and a TGBVT column in minutes: 100 + 25 = 125 gives 2,05
// and -100 + 10 = -90 gives -1,30. The fixture also has rows of today; the holiday row of today is
// chosen, while day balance and traffic light come from yesterday. -59 minutes must keep its sign
// although the hour is 0.
TEST_P(SaldoTest, BadgeWithEveryRow) {
  AddTenant("L1", "1", "M001", "1000");
  AddBadge("M001", "A1001", "1001", "1");
  db->Exec("M001", EveryRowFixture());
  Harness h(*db);
  const SaldoRun run = Run(h, std::nullopt, std::nullopt);
  ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
  ASSERT_EQ(run.lines.size(), 1u);
  const std::map<std::string, std::string> expected = {
      {"W01", LocalDate(-1, "%Y%m%d")},
      {"W02", "+     2,05"},  // 125 minutes
      {"W03", "+     2,50"},  // UVJ
      {"W04", "+    28,50"},  // ULJ = 30 - 2.5 + 1
      {"W05", "+    12,50"},  // the holiday row dated today
      {"W06", "-     3,00"},
      {"W07", kZero},
      {"W08", "+    30,00"},  // UAN
      {"W09", "-     1,30"},  // -90 minutes
      {"W10", "+     0,00"},
      {"W11", "+    23,59"},
      {"W12", "+     1,59"},
      {"W13", "-     0,59"},
      {"W14", "+     1,00"},
      {"W15", "+     0,35"},  // 125 - 90
      {"W16", "-     1,30"},  // -90 + 0
      {"Akp", "    2"},
  };
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(Field(run.lines[0], name), text) << name;
  }
}

// The bytes of a run over the every-row fixture with flexible columns and a
// bonus tenant.
std::string FullRunBytes(testing::TestDatabase& db) {
  // Builds its own tenant with plain statements, because it runs outside the SaldoTest fixture and
  // gets the database passed in. A1002 has just a carry-over row, so the result covers a badge
  // with all rows and one that mostly shows initial texts.
  db.Exec("QVSYSTEM",
          "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
          "('L1','1','M001','1000',0);");
  db.CreateTenantSchema("M001");
  db.Exec("QVSYSTEM",
          "INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWLIZ, ASWMND) VALUES "
          "('A1001','1001',{TODAY-9},'L1','1'), ('A1002','1002',{TODAY-9},'L1','1');"
          "INSERT INTO QVS113AWV (AWVNUM, AWVSTO) VALUES ('A1001','1'), ('A1002','1');");
  db.Exec("M001", "INSERT INTO QVS300PNR (PNRNUM) VALUES ('1001'), ('1002');" + EveryRowFixture());
  Harness h(db);
  const auto workDir = h.out.path() / "a" / "b";
  std::filesystem::create_directories(workDir);
  std::ofstream(workDir / "SaldoKEZ.ini", std::ios::binary)
      << "F01=SA1,SA2\nT01=Saldo\nF02=SVJ,SGE\nT02=Schicht\nF03=UVJ,ULJ,UGE\n";
  // The returned path is not needed, as the file is read back through ctx.outputPath.
  h.Output("saldo.imp");
  h.ctx.workDir = workDir;
  EXPECT_EQ(WriteFile(h.ctx, saldo::kFileType), Result::kDone) << h.AllMessages();
  return Harness::ReadFile(h.ctx.outputPath);
}

// Comparing bytes rather than single columns also catches engine differences in row order, number
// formatting and date handling.
TEST(SaldoEnginesTest, SameBytesOnEveryEngine) {
  SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES();
  testing::ExpectSameOnAllEngines(testing::OnEachEngine(FullRunBytes));
}

// Each case checks one rule for choosing a row or treating NULL. The two kinds of sum differ: in a
// day balance, NULL + 5 makes the whole sum 0 and the 5 is lost, while in ULJ an unset term counts
// as 0, so 20 - 0 + -1 gives 19,00. A latest row with a NULL value still wins over an older one,
// which is why Akp falls back to -1 and not to 4.
TEST_P(SaldoTest, DateRulesAndNullValues) {
  const std::string yesterdaysYear = LocalDate(-1, "%Y");
  struct Case {
    const char* name;
    std::string rows;  // for person 1001
    // Expected columns by the names Field knows; columns left out are not checked.
    std::map<std::string, std::string> fields;
  } cases[] = {
      {"holiday row dated today counts",
       "INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT) VALUES "
       "('1001',{TODAY-3},1), ('1001',{TODAY},2);",
       {{"W05", "+     2,00"}}},
      {"holiday row of tomorrow does not",
       "INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT) VALUES "
       "('1001',{TODAY-3},1), ('1001',{TODAY+1},2);",
       {{"W05", "+     1,00"}}},
      {"day balance dated today does not count",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) VALUES "
       "('1001',{TODAY},1,60,0);",
       {{"W01", "        "}, {"W02", kZero}}},
      {"day balance of another kind does not count",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) VALUES "
       "('1001',{TODAY-1},0,60,0);",
       {{"W01", "        "}, {"W02", kZero}}},
      {"day balance with a time of day yesterday",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) VALUES "
       "('1001'," +
           Format("'%s 13:45:00'", LocalDate(-1, "%Y-%m-%d").c_str()) + ",1,60,0);",
       {{"W01", LocalDate(-1, "%Y%m%d")}, {"W02", "+     1,00"}}},
      // Dates in both text forms SQLite holds: "YYYY-MM-DD" is its midnight.
      {"holiday row at today's midnight in the long form counts",
       "INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT) VALUES ('1001',{TODAY-3},1), ('1001'," +
           Format("'%s 00:00:00'", LocalDate(0, "%Y-%m-%d").c_str()) + ",2);",
       {{"W05", "+     2,00"}}},
      {"day balance at today's midnight in the long form does not count",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) VALUES "
       "('1001',{TODAY-1},1,60,0), ('1001'," +
           Format("'%s 00:00:00'", LocalDate(0, "%Y-%m-%d").c_str()) + ",1,120,0);",
       {{"W01", LocalDate(-1, "%Y%m%d")}, {"W02", "+     1,00"}}},
      {"a time of day is later than the day's short form",
       "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('1001',{TODAY-2},4), ('1001'," +
           Format("'%s 08:00:00'", LocalDate(-2, "%Y-%m-%d").c_str()) +
           ",5), ('1001',{TODAY-3},6);",
       {{"Akp", "    5"}}},
      {"the long form of an earlier midnight is not later than a later short form",
       "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('1001'," +
           Format("'%s 00:00:00'", LocalDate(-3, "%Y-%m-%d").c_str()) +
           ",4), ('1001',{TODAY-2},5);",
       {{"Akp", "    5"}}},
      // Two rows of the latest time leave the value to the person's own
      // statement, which takes the first in the index's order.
      {"the latest midnight in both forms",
       "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('1001',{TODAY-3},6), "
       "('1001',{TODAY-2},4), ('1001'," +
           Format("'%s 00:00:00'", LocalDate(-2, "%Y-%m-%d").c_str()) + ",5);",
       {{"Akp", "    4"}}},
      {"NULL sum in one day balance",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, "
       "TGBVT3) VALUES ('1001',{TODAY-1},1,60,0,NULL,5,30,0);",
       {{"W02", "+     1,00"},
        {"W09", "+     0,00"},
        {"W10", "+     0,30"},
        {"W15", "+     1,00"},
        {"W16", "+     0,30"},
        {"W11", "+     0,00"}}},
      {"TagAkp NULL on the latest row",
       "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES "
       "('1001',{TODAY-2},4), ('1001',{TODAY-1},NULL);",
       {{"Akp", "   -1"}}},
      {"traffic light dated today does not count",
       "INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES "
       "('1001',{TODAY-2},-7), ('1001',{TODAY},4);",
       {{"Akp", "   -7"}}},
      {"carry-over of last year does not count",
       "INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG) VALUES "
       "('1001','{YEAR-1}',1,2,3);",
       {{"W03", kZero}, {"W04", kZero}, {"W08", kZero}}},
      {"carry-over with every column NULL",
       "INSERT INTO QVS332URV (URVPNR, URVJHR) VALUES ('1001','{YEAR}');",
       {{"W03", kZero}, {"W04", kZero}, {"W08", kZero}}},
      {"carry-over with one NULL term",
       "INSERT INTO QVS332URV (URVPNR, URVJHR, URVGUR, URVVTG) VALUES ('1001','{YEAR}',20,-1);",
       {{"W03", kZero}, {"W04", "+    19,00"}, {"W08", "+    20,00"}}},
      {"no shift-free time yesterday leaves the yearly value at zero",
       "INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZGEN) VALUES ('1001',{TODAY-2},2);"
       "INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG) VALUES ('1001','" +
           yesterdaysYear + "',6);",
       {{"F01", "Jahr           0,00 "}, {"F02", "Tag            0,00 "}}},
      {"shift-free time of yesterday and its year",
       "INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZGEN, SFZVPL) VALUES ('1001',{TODAY-1},2,NULL);"
       "INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG) VALUES ('1001','" +
           yesterdaysYear + "',6), ('1001','1999',7);",
       {{"F01", "Jahr           6,00 "}, {"F02", "Tag            2,00 "}}},
      {"yesterday's shift-free time without a yearly row",
       "INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZGEN) VALUES ('1001',{TODAY-1},-2.5);",
       {{"F01", "Jahr           0,00 "}, {"F02", "Tag            2,50-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database per case, since a leftover row with a later date would be chosen instead of
    // the one under test.
    db = testing::TestDatabase::Create(GetParam());
    AddTenant("L1", "1", "M001", "1000");
    AddBadge("M001", "A1001", "1001", "1");
    db->Exec("M001", c.rows);
    Harness h(*db);
    // The shift-free values have no W column of their own, so the configuration brings them into
    // F01 and F02. F02 adds two codes: 2 and a NULL give 2,00.
    const SaldoRun run = Run(h, "F01=SVJ\nT01=Jahr\nF02=SGE,SVP\nT02=Tag\n", std::nullopt);
    ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
    ASSERT_EQ(run.lines.size(), 1u);
    for (const auto& [name, text] : c.fields) {
      EXPECT_EQ(Field(run.lines[0], name), text) << name;
    }
  }
}

// Values halfway between two hundredths in decimal, stored a little below or
// above in binary (1.005, 20.115, -482.825, 2.675) or halfway in binary too
// (0.125), give the same text on every engine and in every column type:
// rounded half away from zero. ULJ is the engine's own sum, 19.005.
TEST_P(SaldoTest, HalfwayValuesRoundHalfAwayFromZero) {
  const struct {
    const char* type;
    bool sqliteOnly;  // PostgreSQL's REAL holds six digits only
  } types[] = {{"DOUBLE PRECISION", false}, {"NUMERIC(12,4)", false}, {"REAL", true}};
  for (const auto& t : types) {
    if (t.sqliteOnly && testing::SqlEngine(GetParam()) != db::Engine::kSqlite) continue;
    SCOPED_TRACE(t.type);
    // The tables are replaced below, so each column type needs a newly created database.
    db = testing::TestDatabase::Create(GetParam());
    AddTenant("L1", "1", "M001", "1000");
    AddBadge("M001", "A1001", "1001", "1");
    const std::string type = t.type;
    // Both tables are rebuilt with the column type under test. The INSERT statements name no
    // columns and rely on the order given here. ULJ becomes 20.115 - 1.005 - 0.105 = 19.005 and
    // has to show as 19,01.
    db->Exec("M001",
             "DROP TABLE QVS332URV; DROP TABLE QVS332UTG;"
             "CREATE TABLE QVS332URV (URVPNR VARCHAR(20), URVJHR VARCHAR(4), URVVJR " +
                 type + ", URVGUR " + type + ", URVVTG " + type +
                 ");"
                 "CREATE TABLE QVS332UTG (UTGPNR VARCHAR(20), UTGDTM TIMESTAMP, UTGGUT " +
                 type + ", UTGVTG " + type + ", UTGRTG " + type +
                 ");"
                 "INSERT INTO QVS332URV VALUES ('1001','{YEAR}',1.005,20.115,-0.105);"
                 "INSERT INTO QVS332UTG VALUES ('1001',{TODAY-1},-482.825,0.125,2.675);");
    Harness h(*db);
    // UGE and URS are the same values as W05 and W07. Showing them in F columns as well checks
    // that both ways of formatting round alike, although one puts the sign in front and the other
    // behind.
    const SaldoRun run = Run(h, "F01=UGE\nT01=Urlaub\nF02=URS\nT02=Rest\n", std::nullopt);
    ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
    ASSERT_EQ(run.lines.size(), 1u);
    const std::map<std::string, std::string> expected = {
        {"W03", "+     1,01"},           {"W08", "+    20,12"},           {"W04", "+    19,01"},
        {"W05", "-   482,83"},           {"W06", "+     0,13"},           {"W07", "+     2,68"},
        {"F01", "Urlaub       482,83-"}, {"F02", "Rest           2,68 "},
    };
    for (const auto& [name, text] : expected) {
      EXPECT_EQ(Field(run.lines[0], name), text) << name;
    }
  }
}

// Goes from the file in the working folder to the finished line, with the reader's special cases
// mixed in. The five entries kept stay below the limit of nine, so F10 and its label are still
// read.
TEST_P(SaldoTest, FlexibleColumnsFromTheWorkingDirectory) {
  AddTenant("L1", "1", "M001", "1000");
  AddBadge("M001", "A1001", "1001", "1");
  // Gives SA1 = 100 + 35 = 135 and SA2 = -30 minutes, UVJ = 2 and UAN = 10, from which the
  // expected texts below follow.
  db->Exec("M001",
           "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2) VALUES "
           "('1001',{TODAY-1},1,100,35,-30,0);"
           "INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG) VALUES "
           "('1001','{YEAR}',2,10,0);");
  Harness h(*db);
  // Spaced codes, an item of four characters, a label before its field, a
  // key outside 1..10, an entry that is no minute entry, F10 and a last line
  // without line break.
  const SaldoRun run = Run(h,
                           "[Saldo]\r\n"
                           "T01=zu frueh\r\n"
                           "F01 = SA1 , SA2\r\n"
                           "T01=Saldo 1+2\r\n"
                           "F11=UVJ\r\n"
                           "F03=UVJ1,S1\r\n"
                           "T03=Vorjahr\r\n"
                           "F05=UVJ,SA1\r\n"
                           "F10=UAN\r\n"
                           "T10=Anspruch\r\n"
                           "F04=UVJ",
                           std::nullopt);
  ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
  // YES is reported because at least one usable entry was read.
  EXPECT_TRUE(h.Logged("Flexible Saldenwerte: YES")) << h.AllMessages();
  ASSERT_EQ(run.lines.size(), 1u);
  const std::map<std::string, std::string> expected = {
      {"F01", "Saldo 1+2      1,45 "},  // 135 - 30 minutes
      {"F02", kBlankFlex},
      {"F03", "Vorjahr        2,00 "},
      {"F04", kBlankFlex},              // its last character lost: "UV"
      {"F05", "             137,00 "},  // 2 + 135, not minutes
      {"F10", "Anspruch      10,00 "},
  };
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(Field(run.lines[0], name), text) << name;
  }
}

// For tenants of this site a line in the bonus file replaces the configured F10. Points become
// commas and leading zeros go, so 00.5 shows as 0,5, 007 as 7 and a plain 0 as blank. An amount
// has room for five characters, so 100.00 keeps its last five, 00,00. The first line of a person
// wins: the later "2001 1 1" has no effect.
TEST_P(SaldoTest, BonusTextsForTenantsOfSite60714) {
  AddTenant("L1", "1", "M001", "60714");
  AddTenant("L2", "2", "M002", "1000");
  const char* persons[] = {"2001", "2002", "2003", "2004", "2005", "2006", "2007", "2008"};
  // The badge is the personnel number with an A in front, so an expected text can be traced to its
  // line in the bonus file.
  for (const char* pnr : persons) AddBadge("M001", std::string("A") + pnr, pnr, "1");
  // The same personnel number in a tenant of another site.
  AddBadge("M002", "B2001", "2001", "2");
  const std::string longLine = "2006 1 2" + std::string(41, ' ') + "2007 3 4\n";
  // Lines are taken in pieces of 49 characters. The blanks fill up the first piece exactly, so
  // "2007 3 4" begins the next one and counts as a line of its own.
  ASSERT_EQ(longLine.size(), 49u + 9u);
  Harness h(*db);
  const SaldoRun run = Run(h, "F10=UAN\nT10=Anspruch\n",
                           "2001 12.5 7\r\n"
                           "2002 00.5 3.25 99\r\n"
                           "2003 0.75 100.00\r\n"
                           "2004 007 0\r\n"
                           "2005\r\n"
                           "2001 1 1\r\n" +
                               longLine);
  ASSERT_EQ(run.result, Result::kDone) << h.AllMessages();
  const std::map<std::string, std::string> expected = {
      {"A2001", "ZG  12,5%  ZK     7%"}, {"A2002", "ZG   0,5%  ZK  3,25%"},
      {"A2003", "ZG  0,75%  ZK 00,00%"}, {"A2004", "ZG     7%  ZK      %"},
      {"A2005", "ZG      %  ZK      %"}, {"A2006", "ZG     1%  ZK     2%"},
      {"A2007", "ZG     3%  ZK     4%"}, {"A2008", "Anspruch       0,00 "},
      {"B2001", "Anspruch       0,00 "},
  };
  // Together with the lookup of each badge this makes sure that no line is missing. A2008 is not
  // in the bonus file and B2001 belongs to another site, so both keep their configured F10.
  ASSERT_EQ(run.lines.size(), expected.size());
  for (const auto& line : run.lines) {
    const std::string badge = Trimmed(Field(line, "Idn"));
    // Has to stop the test here, because at() below throws for a badge that is not in the map.
    ASSERT_TRUE(expected.count(badge)) << badge;
    EXPECT_EQ(Field(line, "F10"), expected.at(badge)) << badge;
  }
  EXPECT_FALSE(h.Logged("Praemiensystemdaten konnte nicht ermittelt werden."));
}

// A missing bonus file is reported but does not fail the run, and F10 stays blank. The site 6071
// is a prefix of 60714 and shows that the whole number has to match.
TEST_P(SaldoTest, MissingBonusFile) {
  struct Case {
    const char* name;
    const char* site;
    bool messages;
  } cases[] = {
      {"bonus site", "60714", true},
      {"other site never reads it", "6071", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = testing::TestDatabase::Create(GetParam());
    AddTenant("L1", "1", "M001", c.site);
    AddBadge("M001", "A1001", "1001", "1");
    Harness h(*db);
    const SaldoRun run = Run(h, std::nullopt, std::nullopt);
    EXPECT_EQ(run.result, Result::kDone) << h.AllMessages();
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(Field(run.lines[0], "F10"), kBlankFlex);
    // Both messages are expected for the bonus site and neither for the other one, so an unneeded
    // attempt to open the file would be noticed.
    EXPECT_EQ(h.Logged("Oeffnen der Praemiensystemdatei ist fehlgeschlagen"), c.messages)
        << h.AllMessages();
    EXPECT_EQ(h.Logged("Praemiensystemdaten konnte nicht ermittelt werden."), c.messages);
  }
}

// The run ends at the first error, and later badges and tenants are not written. 2147483647 + 1 no
// longer fits into 32 bits and fails at person 1005, while 2147483647 + 0 for person 1004 still
// passes, so four lines remain. A missing table already fails at the first badge and leaves none.
TEST_P(SaldoTest, FailuresStopTheRunAndKeepEarlierLines) {
  struct Case {
    const char* name;
    std::string setup;  // run after tenants M001 (badges A1001..A1006) and M002 (A2001)
    bool secondSchema;
    std::vector<std::string> badges;
    std::string message;
  } cases[] = {
      {"day balance of the fifth badge overflows",
       "INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) VALUES "
       "('1005',{TODAY-1},1,2147483647,1), ('1004',{TODAY-1},1,2147483647,0);",
       true,
       {"A1001", "A1002", "A1003", "A1004"},
       Format("Fehler Saldenwerte einlesen: Pnr: 1005 RC: %ld", db::kInvalidNumber)},
      {"balance table missing in the tenant",
       "DROP TABLE QVS332UTG;",
       true,
       {},
       Format("Fehler Urlaubstage einlesen: Pnr: 1001 RC: %ld", db::kTableMissing)},
      {"badge cursor of the second tenant",
       "",
       false,
       {"A1001", "A1002", "A1003", "A1004", "A1005", "A1006"},
       Format("Fehler in Fkt. SQLOpenSald(). RC: %ld", db::kTableMissing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = testing::TestDatabase::Create(GetParam());
    AddTenant("L1", "1", "M001", "1000");
    // In the last case the tenant is registered without a schema, so the first tenant is written
    // in full before opening the badge cursor of the second one fails.
    AddTenant("L2", "2", "M002", "1000", c.secondSchema);
    for (int i = 1; i <= 6; ++i) {
      AddBadge("M001", Format("A%d", 1000 + i), std::to_string(1000 + i), "1");
    }
    // Skipped without a schema, because AddBadge would insert the person into tables that do not
    // exist.
    if (c.secondSchema) AddBadge("M002", "A2001", "2001", "2");
    if (!c.setup.empty()) db->Exec("M001", c.setup);
    Harness h(*db);
    const SaldoRun run = Run(h, std::nullopt, std::nullopt);
    EXPECT_EQ(run.result, Result::kDbFailed);
    std::vector<std::string> got;
    for (const auto& line : run.lines) got.push_back(Trimmed(Field(line, "Idn")));
    // Shows exactly where the run stopped. The lines come from the discarded output, as Run also
    // checks that a failed file is not put in place.
    EXPECT_EQ(got, c.badges);
    EXPECT_TRUE(h.Logged(c.message)) << h.AllMessages();
    // An engine error is followed by the engine's own text.
    if (c.message.find(std::to_string(db::kTableMissing)) != std::string::npos) {
      EXPECT_TRUE(h.LoggedWithEngineText(c.message)) << h.AllMessages();
    }
    EXPECT_TRUE(h.Logged("Import " + h.ctx.outputPath + " fehlgeschlagen."));
  }
}

// Instantiates the parameterised tests for the engines; without an instantiation GoogleTest would
// not run the TEST_P cases above. The parameter is what GetParam() passes on to
// TestDatabase::Create.
SSTKEZ_ON_ALL_ENGINES(SaldoTest);

}  // namespace
}  // namespace sstkez
