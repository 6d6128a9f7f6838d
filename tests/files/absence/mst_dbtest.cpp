/*
 * Runs the mst export against databases filled by small SQL builders and compares the bytes of the
 * file it writes with records built field by field. Tenant and badge rows go into the schema
 * QVSYSTEM; function codes, persons, assignments and absences go into one schema per tenant, which
 * the tenant row names. Dates are relative to today, so inputs and expected lines move together.
 * The table-driven tests go through MstTest::Expect, while those on several tenants and on
 * failures fill the database themselves, call WriteFile and also check the messages. Two plain
 * tests cover the status mapping alone and the agreement between engines.
 */
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/absence/absence_fixture.h"
#include "files/absence/mst.h"
#include "files/absence/test_dates.h"
#include "support/engine_test.h"

namespace sstkez {
namespace {

using testing::At;
using testing::Day;
using testing::EngineTest;
using testing::Harness;
using testing::MonthStart;
using testing::Pad;
using testing::TestDay;

// MNDSCH names the schema to be read for this tenant; MNDLIZ and MNDNUM come back as the first two
// fields of its records. Tests append further statements to this string, so it has to end with its
// semicolon.
constexpr const char* kTenant1 =
    "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) "
    "VALUES ('L1', '1', 'M001', '1000', 0);";

// Function codes, person 4711 with an assignment since long ago.
constexpr const char* kTenantBase = R"(
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (1, 'U', 'Urlaub', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (2, 'K', 'Krankheit', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (3, 'X', 'Intern', 0);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (4, 'Y', 'Ohne Kennung', NULL);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP)
  VALUES (5, 'L', 'Langer Text der Funktion mit vierzig Zeichen', 1);
INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('4711', 'Muster');
INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES ('4711', 'Abt A', {TODAY-800}, NULL);
)";

// The dates are pasted in unquoted so that a caller can pass NULL, a placeholder such as
// {TODAY-10} or a literal that brings its own quotes, as Day().sql does. The other values are
// quoted here. ASWMND ties the badge to a tenant, since the badges of all tenants share one table.
std::string Badge(const std::string& number, const std::string& person, const std::string& from,
                  const std::string& until, const std::string& tenant) {
  return "INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWMND) VALUES ('" + number +
         "', '" + person + "', " + from + ", " + until + ", '" + tenant + "');\n";
}

// Dates, cost centre and time must arrive as finished SQL, quotes included, which is what lets a
// case pass NULL for them. Of the default time only the clock part shows in a record, as 0730. The
// value of gen is the status before mapping: 10 here is expected as 3 in the record.
std::string Absence(const std::string& person, int gen, const std::string& from,
                    const std::string& until, int code, const std::string& kst = "'K100'",
                    const std::string& time = "'2000-01-01 07:30:00'") {
  return Format(
      "INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1) "
      "VALUES ('%s', %d, %s, %s, %d, %s, %s);\n",
      person.c_str(), gen, from.c_str(), until.c_str(), code, kst.c_str(), time.c_str());
}

// A person with one assignment.
std::string Person(const std::string& person, const std::string& department,
                   const std::string& from, const std::string& until) {
  return "INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('" + person + "', 'P');\n" +
         "INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES ('" + person + "', '" +
         department + "', " + from + ", " + until + ");\n";
}

// An expected line, built field by field.
struct Line {
  // The defaults describe the record for an absence of person 4711 with status 5 and code 1, from
  // three days ago until yesterday, held by badge A4711. A test changes only what its case makes
  // different, so changing a default changes nearly every expected file.
  std::string badge = "A4711";
  std::string status = "5";
  TestDay from = Day(-3);
  TestDay until = Day(-1);
  std::string text = "Urlaub";
  std::string key = "U";
  std::string costCentre = "K100";
  std::string department = "Abt A";
  std::string time = "0730";
  std::string code = "1";
  std::string licence = "L1";
  std::string tenant = "1";

  // The widths add up to 209 characters, then come the x and CR LF. The first day appears twice,
  // dotted inside the 23-character range (10 + 3 + 10) and compact after the cost centre. Pad
  // fills but does not cut, so a value longer than its field has to be given already shortened, or
  // everything after it shifts.
  std::string Text() const {
    return Pad(licence, 5) + Pad(tenant, 5) + Pad(badge, 13) + Pad(status, 1) +
           Pad(from.dotted + " - " + until.dotted, 23) + Pad(text, 33) + std::string(33, ' ') +
           Pad(key, 1) + Pad(costCentre, 50) + from.compact + Pad(department, 30) + Pad(time, 4) +
           Pad(code, 3) + "x\r\n";
  }
};

// Joining the records into one text makes the comparison cover their order and number too. An
// empty list stands for an empty file.
std::string Lines(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& l : lines) text += l.Text();
  return text;
}

Line With(std::string badge, std::string status = "5") {
  Line l;
  l.badge = std::move(badge);
  l.status = std::move(status);
  return l;
}

// One table row of the record tests.
using Case = testing::RecordCase<Line>;

class MstTest : public EngineTest {
 protected:
  // The rows of a case come on top of kTenant1 and kTenantBase, so person 4711 with an open-ended
  // assignment and the function codes 1 to 5 need not be inserted again. A case gives its name,
  // the SQL for badges, the SQL for the tenant's schema and the expected records, in that order.
  void Expect(std::span<const Case> cases) {
    testing::ExpectRecordCases<Line>(GetParam(), mst::kFileType, "mst.imp", kTenant1, kTenantBase,
                                     cases, Lines);
  }
};

TEST_P(MstTest, RecordsOfOneTenant) {
  const std::string today = "{TODAY}";
  const std::string standard = Absence("4711", 5, Day(-3).sql, Day(-1).sql, 1);
  // One-day absences on different days keep the expected order plain and let each record be traced
  // to its input row.
  auto single = [](int offset, int gen) {
    return Absence("4711", gen, Day(offset).sql, Day(offset).sql, 1);
  };
  // The default badge is the substitute expected when no badge applies: tenant number, underscore,
  // person number.
  auto on = [](int offset, const std::string& status, const std::string& badge = "1_4711") {
    Line l = With(badge, status);
    l.from = l.until = Day(offset);
    return l;
  };
  // The record keeps the real first day, 17 months back, although the window opens only 15 months
  // back: the window selects absences but does not trim them.
  Line spanning = With("1_4711");
  spanning.from = MonthStart(17);
  spanning.until = MonthStart(14);
  // This absence ends at 23:59:59 on the window's first day, and the record shows the day alone.
  Line lateInDay = With("1_4711");
  lateInDay.from = lateInDay.until = MonthStart(15);
  // Text and department are written as already cut: 44 characters down to 33 and 40 down to 30.
  // NULL cost centre and time become blanks of full width.
  Line long_text = With("1_4715");
  long_text.text = "Langer Text der Funktion mit vier";
  long_text.code = "5";
  long_text.key = "L";
  long_text.department = "Abteilung mit einem langen Nam";
  long_text.costCentre = "";
  long_text.time = "";
  // Expected after the Urlaub record though its row is inserted first and Krankheit sorts before
  // Urlaub, so neither insertion order nor the text decides; the function codes 1 and 2 do fit the
  // order.
  Line sick = With("1_4711");
  sick.text = "Krankheit";
  sick.key = "K";
  sick.code = "2";

  // Badge validity is measured against today, not against the absence: A1 covers all its days but
  // expired yesterday, so the substitute number is used. The assignment is measured against the
  // absence's first day, both ends included: ending on day -3 counts, while ending on -4 or
  // starting on -2 drops the absence. Status 16 yields no record, and neither do codes with FCDMAP
  // 0 or NULL or the unknown code 9. With two valid badges the absence is written once for each,
  // sorted by badge.
  const Case cases[] = {
      {"badge valid today",
       Badge("A4711", "4711", "{TODAY-10}", "NULL", "1"),
       standard,
       {With("A4711")}},
      {"no badge: tenant and person number", "", standard, {With("1_4711")}},
      {"badges expired yesterday or valid from tomorrow",
       Badge("A1", "4711", "{TODAY-10}", "{TODAY-1}", "1") +
           Badge("A2", "4711", "{TODAY+1}", "NULL", "1"),
       standard,
       {With("1_4711")}},
      {"two badges valid today, one only today",
       Badge("B4711", "4711", "{TODAY-10}", "NULL", "1") +
           Badge("A4711", "4711", today, today, "1"),
       standard,
       {With("A4711"), With("B4711")}},
      {"badge of another tenant only",
       Badge("Z4711", "4711", "{TODAY-10}", "NULL", "2"),
       standard,
       {With("1_4711")}},
      {"own badge and another tenant's",
       Badge("Z4711", "4711", "{TODAY-10}", "NULL", "2") +
           Badge("A4711", "4711", "{TODAY-10}", "NULL", "1"),
       standard,
       {With("A4711")}},
      {"window of fifteen months",
       "",
       // Ends the day before the window; ends at midnight of its first day,
       // before the current time of day; ends late on its first day; started
       // before and ends inside.
       Absence("4711", 5, MonthStart(16).sql, MonthStart(15, -1).sql, 1) +
           Absence("4711", 5, MonthStart(16).sql, MonthStart(15).sql, 2) +
           Absence("4711", 5, MonthStart(15).sql,
                   "'" + MonthStart(15).compact.substr(0, 4) + "-" +
                       MonthStart(15).compact.substr(4, 2) + "-01 23:59:59'",
                   1) +
           Absence("4711", 5, MonthStart(17).sql, MonthStart(14).sql, 1),
       {spanning, lateInDay}},
      {"status mapping",
       "",
       single(-20, 10) + single(-19, 13) + single(-18, 8) + single(-17, 5) + single(-16, 0) +
           single(-15, 15) + single(-14, 16),
       {on(-20, "3"), on(-19, "6"), on(-18, "4"), on(-17, "5"), on(-16, "0"), on(-15, "7")}},
      {"assignment valid on the first day",
       "",
       Person("4712", "Abt A", "{TODAY-2}", "NULL") +
           Person("4713", "Abt A", "{TODAY-9}", "{TODAY-3}") +
           Person("4714", "Abt A", "{TODAY-9}", "{TODAY-4}") +
           Absence("4712", 5, Day(-3).sql, Day(-1).sql, 1) +
           Absence("4713", 5, Day(-3).sql, Day(-1).sql, 1) +
           Absence("4714", 5, Day(-3).sql, Day(-1).sql, 1),
       {With("1_4713")}},
      {"function codes not marked for export",
       "",
       Absence("4711", 5, Day(-3).sql, Day(-1).sql, 3) +
           Absence("4711", 5, Day(-3).sql, Day(-1).sql, 4) +
           Absence("4711", 5, Day(-3).sql, Day(-1).sql, 9),
       {}},
      {"long texts cut, NULL cost centre and time",
       "",
       Person("4715", "Abteilung mit einem langen Namen 1234567", "{TODAY-9}", "NULL") +
           Absence("4715", 5, Day(-3).sql, Day(-1).sql, 5, "NULL", "NULL"),
       {long_text}},
      {"rows agreeing on badge and first day; identical rows merged",
       "",
       Absence("4711", 5, Day(-3).sql, Day(-1).sql, 2) + standard + standard,
       {With("1_4711"), sick}},
  };
  Expect(cases);
}

// As text, '2024-05-01' sorts before '2024-05-01 00:00:00' although both mean the same moment, so
// a plain comparison would lose B2, which starts at today's midnight. B3 starts one second later
// and must stay out, as must B6, which ends one second before midnight.
TEST_P(MstTest, BothDateFormsAtTheEdges) {
  // SQLite compares these columns as stored text: each edge in both forms,
  // with the rows PostgreSQL's timestamps give.
  const TestDay first = Day(-3);
  const std::string standard = Absence("4711", 5, first.sql, Day(-1).sql, 1);
  // Gives each person one assignment and one absence, so a missing record points to a single pair
  // of date forms.
  auto assigned = [&](const std::string& person, const std::string& from, const std::string& until,
                      const std::string& absenceFrom) {
    return Person(person, "Abt A", from, until) + Absence(person, 5, absenceFrom, Day(-1).sql, 1);
  };
  const Case cases[] = {
      {"badges valid from or until today in either form",
       Badge("B1", "4711", "{TODAY}", "NULL", "1") +
           Badge("B2", "4711", At(Day(0), "00:00:00"), "NULL", "1") +
           Badge("B3", "4711", At(Day(0), "00:00:01"), "NULL", "1") +
           Badge("B4", "4711", "{TODAY-10}", "{TODAY}", "1") +
           Badge("B5", "4711", "{TODAY-10}", At(Day(0), "00:00:00"), "1") +
           Badge("B6", "4711", "{TODAY-10}", At(Day(-1), "23:59:59"), "1"),
       standard,
       {With("B1"), With("B2"), With("B4"), With("B5")}},
      {"assignment from or until the absence's first day in either form",
       "",
       // From its midnight in full form; from the day while the absence
       // starts at midnight in full form; from later that day; until the
       // day while the absence starts later that day; until its midnight.
       assigned("4712", At(first, "00:00:00"), "NULL", first.sql) +
           assigned("4713", first.sql, "NULL", At(first, "00:00:00")) +
           assigned("4714", At(first, "08:00:00"), "NULL", first.sql) +
           assigned("4715", "{TODAY-9}", first.sql, At(first, "08:00:00")) +
           assigned("4716", "{TODAY-9}", At(first, "00:00:00"), first.sql),
       {With("1_4712"), With("1_4713"), With("1_4716")}},
  };
  Expect(cases);
}

TEST_P(MstTest, TenantsKeepToTheirOwnBadges) {
  // Person 4711 exists in both tenants, each with a badge of its own tenant;
  // tenant 3 has no absences.
  db->Exec("QVSYSTEM", std::string(kTenant1) +
                           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
                           "('L3', '3', 'M003', '1', 0);"
                           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
                           "('L2', '2', 'M002', '1', 0);" +
                           Badge("A4711", "4711", "{TODAY-10}", "NULL", "1") +
                           Badge("B4711", "4711", "{TODAY-10}", "NULL", "2"));
  // M003 also gets its tables and base rows, so its empty result comes from having no absences
  // rather than from a failed open.
  for (const char* schema : {"M001", "M002", "M003"}) {
    db->CreateTenantSchema(schema);
    db->Exec(schema, kTenantBase);
  }
  db->Exec("M001", Absence("4711", 5, Day(-3).sql, Day(-1).sql, 1));
  // Status 10, written as 3, tells this record from tenant 1's, which has the same person and
  // days.
  db->Exec("M002", Absence("4711", 10, Day(-3).sql, Day(-1).sql, 1));
  Harness h(*db);
  const std::string path = h.Output("mst.imp");
  ASSERT_EQ(WriteFile(h.ctx, mst::kFileType), Result::kDone) << h.AllMessages();
  Line second = With("B4711", "3");
  second.licence = "L2";
  second.tenant = "2";
  EXPECT_EQ(Harness::ReadFile(path), Lines({With("A4711"), second}));
  // The tenants are expected in the order their rows were inserted, 1, 3, 2, not by number. Tenant
  // 3 is announced even though it adds no record.
  EXPECT_EQ(h.messages, (std::vector<std::string>{
                            "Importdatei : " + path + " fuellen...",
                            "Schema:M001 Lizenz:L1 Mandant:1",
                            "Schema:M003 Lizenz:L3 Mandant:3",
                            "Schema:M002 Lizenz:L2 Mandant:2",
                            "Import " + path + " fertig.",
                        }));
}

TEST_P(MstTest, Failures) {
  db->Exec("QVSYSTEM", std::string(kTenant1) +
                           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) "
                           "VALUES ('L2', '2', 'M002', '1', 0);");
  db->CreateTenantSchema("M001");
  db->Exec("M001", kTenantBase + Absence("4711", 5, Day(-3).sql, Day(-1).sql, 1));
  db->CreateTenantSchema("M002");
  // Dropping the table after the schema was created leaves the rest of the tenant intact, so the
  // failure comes from the missing absence table.
  db->Exec("M002", "DROP TABLE QVS382BVF;");
  {
    // The second tenant lacks the absence table: its open fails after the
    // first tenant's line, and the failed file is not put in place.
    Harness h(*db);
    const std::string path = h.Output("mst.imp");
    int written = 0;
    // Keeps the latest count reported, which proves below that a record had been written before
    // the run failed.
    h.ctx.afterWrite = [&](int count) { written = count; };
    EXPECT_EQ(WriteFile(h.ctx, mst::kFileType), Result::kDbFailed);
    EXPECT_EQ(written, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Has to be an ASSERT, because the checks below index up to messages[5].
    ASSERT_EQ(h.messages.size(), 6u) << h.AllMessages();
    EXPECT_EQ(h.messages[2], "Schema:M002 Lizenz:L2 Mandant:2");
    EXPECT_EQ(h.messages[3], Format("Fehler in Fkt. SQLOpenMst(). RC: %ld", db::kTableMissing));
    // rfind from position 0 tests for a prefix; the message text after it is left open.
    EXPECT_EQ(h.messages[4].rfind("Datenbankmeldung: ", 0), 0u);
    EXPECT_EQ(h.messages[5], "Import " + path + " fehlgeschlagen.");
  }
}

// 8, 11 and 12 become 4; 9, 14 and 15 become 7; 10 becomes 3 and 13 becomes 6. Other values,
// including empty and non-numeric ones, pass through unchanged. That also holds for 16, so its
// absence from the records test is not the mapping's doing.
TEST(MstMappingTest, StatusAsWritten) {
  const struct {
    const char* fetched;
    const char* written;
  } cases[] = {{"0", "0"},  {"5", "5"},   {"7", "7"},   {"8", "4"},  {"9", "7"},
               {"10", "3"}, {"11", "4"},  {"12", "4"},  {"13", "6"}, {"14", "7"},
               {"15", "7"}, {"16", "16"}, {"-1", "-1"}, {"", ""},    {"x", "x"}};
  for (const auto& c : cases) EXPECT_EQ(mst::MapStatus(c.fetched), c.written) << c.fetched;
}

// Compares the engines' files with one another, not with a fixed text. The rows are chosen where
// engines could differ: multi-byte UTF-8 in department and cost centre, an end date with a time of
// day, NULL, and absences sharing badge and first day, whose order must still agree.
TEST(MstEnginesTest, SameBytesOnEveryEngine) {
  SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES();
  testing::ExpectSameOnAllEngines(testing::OnEachEngine([](testing::TestDatabase& db) {
    db.Exec("QVSYSTEM", kTenant1 + Badge("A4711", "4711", "{TODAY-10}", "NULL", "1"));
    db.CreateTenantSchema("M001");
    db.Exec("M001", kTenantBase + Person("4712", "Abt \xC3\x9C", "{TODAY-90}", "NULL") +
                        Absence("4711", 13, Day(-30).sql, Day(-28).sql, 2) +
                        Absence("4711", 5, Day(-3).sql, Day(-1).sql, 1) +
                        Absence("4711", 5, Day(-3).sql, Day(-2).sql, 1) +
                        Absence("4712", 9, Day(-60).sql, "{NOW}", 5, "NULL") +
                        Absence("4712", 2, Day(-60).sql, Day(-59).sql, 2, "'K\xE2\x82\xAC'"));
    Harness h(db);
    const std::string path = h.Output("mst.imp");
    EXPECT_EQ(WriteFile(h.ctx, mst::kFileType), Result::kDone) << h.AllMessages();
    return Harness::ReadFile(path);
  }));
}

// Supplies the engines that GetParam() returns, so each TEST_P above runs once per engine; the two
// plain TESTs are not affected.
SSTKEZ_ON_ALL_ENGINES(MstTest);

}  // namespace
}  // namespace sstkez
