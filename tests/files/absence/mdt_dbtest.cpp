/*
 * Writes the absence file from hand-made calendar days, day records, absences and badges and
 * compares it with records built in the test. Small functions return SQL text, which a case joins
 * to the base rows of the system and the tenant schema. A day gives a line when a calendar row, an
 * absence and a day record whose model has a target time meet on it, repeated for each valid badge
 * of the person. The table cases run through MdtTest::Expect, while the tests of several tenants
 * and of failures fill the fixture's db themselves.
 */
#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/dialect.h"
#include "files/absence/absence_fixture.h"
#include "files/absence/mdt.h"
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

// The base has one tenant and one open-ended badge, A4711 of person 4711, so an absence gives one
// line for each day that counts until a case adds badges.
constexpr const char* kSystemBase = R"(
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES ('L1', '1', 'M001', '1000', 0);
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWMND) VALUES ('A4711', '4711', {TODAY-10}, NULL, '1');
)";

// Function codes (6 to 8 without a usable short key) and working-time models:
// 1 with a target time, 2 without, 3 with one but ended five days ago, 4 with
// one from two days ago.
constexpr const char* kTenantBase = R"(
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (1, 'U', 'Urlaub', 0);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (2, 'K', 'Krankheit', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (6, NULL, 'Ohne Kennung', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (7, '', 'Leere Kennung', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDMAP) VALUES (8, ' ', 'Blanke Kennung', 1);
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (1, '2000-01-01', NULL, 480);
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (2, '2000-01-01', NULL, 0);
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (3, '2000-01-01', {TODAY-5}, 480);
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (4, {TODAY-2}, NULL, 480);
)";

// The person is fixed at 4711, so each added badge that is valid repeats the person's lines.
// Validity is judged on the day of the run, not of the absence: a badge valid only today still
// gets the line of three days ago. The dates are SQL text, so literals bring their own quotes.
std::string Badge(const std::string& number, const std::string& from, const std::string& until,
                  const std::string& tenant) {
  return "INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWMND) VALUES ('" + number +
         "', '4711', " + from + ", " + until + ", '" + tenant + "');\n";
}

// A calendar row (system schema).
std::string Calendar(const std::string& day, int weekday = 1) {
  return Format("INSERT INTO QVS133BAK (BAKDTM, BAKWTG) VALUES (%s, %d);\n", day.c_str(), weekday);
}

std::string DayRecord(const std::string& day, int model, const std::string& person = "4711") {
  return Format("INSERT INTO QVS329ZTG (ZTGPNR, ZTGVON, ZTGAZT) VALUES ('%s', %s, %d);\n",
                person.c_str(), day.c_str(), model);
}

// The value of gen decides the status written: 5 becomes 2 and 7 becomes 3. The code picks the
// function code row; code 1 has FCDMAP 0 and is still written, so this file, unlike the FCD file,
// does not filter on that column.
std::string Absence(int gen, const std::string& from, const std::string& until, int code) {
  return Format(
      "INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1) "
      "VALUES ('4711', %d, %s, %s, %d);\n",
      gen, from.c_str(), until.c_str(), code);
}

// A calendar day with a day record of model 1 (system and tenant parts).
struct CodedDay {
  std::string system;
  std::string tenant;
};
// Model 1 has a target time and is valid since 2000, so a recent day built here gives a line as
// soon as a selected absence covers it. The halves go to different schemas, hence the two strings.
CodedDay Coded(const std::string& day) { return {Calendar(day), DayRecord(day, 1)}; }

// The defaults describe function code 1 and the tenant of the base rows, so a case sets only what
// differs from them.
struct Line {
  std::string badge;
  std::string day;  // dd.mm.yyyy
  std::string status;
  std::string text = "Urlaub";
  std::string key = "U";
  std::string code = "1";
  std::string licence = "L1";
  std::string tenant = "1";

  // The widths give 5+5+13+10+33+33+1+1+3 = 104 bytes, and "x\r\n" makes 107. The second 33 bytes
  // are blank in every expected record.
  std::string Text() const {
    return Pad(licence, 5) + Pad(tenant, 5) + Pad(badge, 13) + Pad(day, 10) + Pad(text, 33) +
           std::string(33, ' ') + Pad(status, 1) + Pad(key, 1) + Pad(code, 3) + "x\r\n";
  }
};

Line On(const TestDay& day, const std::string& status, const std::string& badge = "A4711") {
  Line l;
  l.badge = badge;
  l.day = day.dotted;
  l.status = status;
  return l;
}

// The expected file: lines in the order of badge and day text; lines that
// agree on both keep their listed order.
std::string Lines(std::vector<Line> lines) {
  // Order by the text dd.mm.yyyy is not order by date: 01.02.2024 comes before 02.01.2024 although
  // it is the later day. A case with two lines for one badge and day must list them as the file
  // has them, since the stable sort leaves them alone.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::tie(a.badge, a.day) < std::tie(b.badge, b.day);
  });
  std::string text;
  for (const Line& l : lines) text += l.Text();
  return text;
}

// One table row of the record tests.
using Case = testing::RecordCase<Line>;

class MdtTest : public EngineTest {
 protected:
  // Each case builds a database of its own for the engine of GetParam(), so rows put into the
  // fixture's db would not reach these files.
  void Expect(std::span<const Case> cases) {
    testing::ExpectRecordCases<Line>(GetParam(), mdt::kFileType, "mdt.imp", kSystemBase,
                                     kTenantBase, cases, Lines);
  }
};

TEST_P(MdtTest, RecordsOfOneTenant) {
  // Single-day absences of each status, each day with a day record.
  std::string statusSystem, statusTenant;
  // Status gens[i] falls on day -12 + i: 2 on day -12, 5 on day -9, 10 on day -4. Statuses 4, 6
  // and 8 take days -10, -8 and -6, which is why the expected lines skip those days.
  const int gens[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 9; ++i) {
    const std::string day = Day(-12 + i).sql;
    statusSystem += Calendar(day);
    statusTenant += DayRecord(day, 1) + Absence(gens[i], day, day, 1);
  }
  // Belongs to the case of two absences on one day, which inserts this one first and expects it
  // second. Badge and day are equal there, so the case pins the order the file itself gives such
  // lines.
  Line sick = On(Day(-3), "2");
  sick.text = "Krankheit";
  sick.key = "K";
  sick.code = "2";

  const Case cases[] = {
      {"status 5 over three days, day records on two",
       Calendar(Day(-5).sql) + Calendar(Day(-4).sql) + Calendar(Day(-3).sql),
       DayRecord(Day(-5).sql, 1) + DayRecord(Day(-3).sql, 1) +
           Absence(5, Day(-5).sql, Day(-3).sql, 1),
       {On(Day(-5), "2"), On(Day(-3), "2")}},
      {"day records without a model with target time that day",
       Calendar(Day(-6).sql) + Calendar(Day(-5).sql) + Calendar(Day(-4).sql) +
           Calendar(Day(-3).sql) + Calendar(Day(-2).sql),
       // Model without target time; model ended before the day; no such model;
       // another person's day record; model valid from the day on.
       DayRecord(Day(-6).sql, 2) + DayRecord(Day(-4).sql, 3) + DayRecord(Day(-3).sql, 9) +
           DayRecord(Day(-5).sql, 1, "4712") + DayRecord(Day(-2).sql, 4) +
           Absence(5, Day(-6).sql, Day(-2).sql, 1),
       {On(Day(-2), "2")}},
      {"statuses 4, 6, 8 not selected; 2 and 5 give 2, 3, 7, 9, 10 give 3",
       statusSystem,
       statusTenant,
       {On(Day(-12), "2"), On(Day(-11), "3"), On(Day(-9), "2"), On(Day(-7), "3"), On(Day(-5), "3"),
        On(Day(-4), "3")}},
      {"two badges valid today; expired and future badges",
       Coded(Day(-3).sql).system + Badge("B4711", "{TODAY}", "{TODAY}", "1") +
           Badge("C4711", "{TODAY-10}", "{TODAY-1}", "1") +
           Badge("D4711", "{TODAY+1}", "NULL", "1"),
       Coded(Day(-3).sql).tenant + Absence(5, Day(-3).sql, Day(-3).sql, 1),
       {On(Day(-3), "2"), On(Day(-3), "2", "B4711")}},
      {"badge of another tenant",
       Coded(Day(-3).sql).system + Badge("Z4711", "{TODAY-10}", "NULL", "2"),
       Coded(Day(-3).sql).tenant + Absence(5, Day(-3).sql, Day(-3).sql, 1),
       {On(Day(-3), "2")}},
      {"days in the order of their text",
       Calendar("'2024-01-02'") + Calendar("'2024-02-01'"),
       DayRecord("'2024-01-02'", 1) + DayRecord("'2024-02-01 00:00:00'", 1) +
           Absence(5, "'2024-01-02'", "{TODAY}", 1),
       {On({"", "01.02.2024", ""}, "2"), On({"", "02.01.2024", ""}, "2")}},
      {"two calendar rows and two day records of one day merged",
       Calendar(Day(-3).sql, 1) + Calendar(Day(-3).sql, 2),
       DayRecord(Day(-3).sql, 1) + DayRecord(Day(-3).sql, 4) +
           Absence(5, Day(-3).sql, Day(-3).sql, 1),
       {On(Day(-3), "2")}},
      {"function codes without a short key",
       Coded(Day(-3).sql).system,
       Coded(Day(-3).sql).tenant + Absence(5, Day(-3).sql, Day(-3).sql, 6) +
           Absence(5, Day(-3).sql, Day(-3).sql, 7) + Absence(5, Day(-3).sql, Day(-3).sql, 8),
       {}},
      {"window of fifteen months: the absence's end decides",
       Coded(MonthStart(15, -1).sql).system,
       Coded(MonthStart(15, -1).sql).tenant +
           Absence(5, MonthStart(16).sql, MonthStart(15, -1).sql, 1) +
           Absence(7, MonthStart(16).sql, MonthStart(14).sql, 2),
       {[] {
         // The day lies just before the window, yet it is written because the second absence ends
         // inside the window. The first absence covers the same day but ends with it, so the only
         // line has status 3 and code 2.
         Line l = On(MonthStart(15, -1), "3");
         l.text = "Krankheit";
         l.key = "K";
         l.code = "2";
         return l;
       }()}},
      {"two absences on one day",
       Coded(Day(-3).sql).system,
       Coded(Day(-3).sql).tenant + Absence(5, Day(-3).sql, Day(-3).sql, 2) +
           Absence(7, Day(-3).sql, Day(-3).sql, 1),
       {On(Day(-3), "3"), sick}},
  };
  Expect(cases);
}

TEST_P(MdtTest, BothDateFormsAtTheEdges) {
  // SQLite compares these columns as stored text: each edge in both forms,
  // with the rows PostgreSQL's timestamps give.
  const TestDay d = Day(-3), before = Day(-4), start = MonthStart(15);
  // A plain date and midnight of that day in full form are the same timestamp, but as text
  // '2024-01-02' sorts before '2024-01-02 00:00:00', so a plain text comparison can gain or lose a
  // line at an edge. An absence ending at the window's first midnight is out, one ending at
  // 23:59:59 that day is in. A badge from 00:00:01 today is not yet valid, and one until 23:59:59
  // yesterday no longer is.
  const Case cases[] = {
      {"absence from midnight in full form, calendar day as date",
       Calendar(d.sql),
       DayRecord(d.sql, 1) + Absence(5, At(d, "00:00:00"), d.sql, 1),
       {On(d, "2")}},
      {"absence until a date, calendar day in full form",
       Calendar(At(d, "00:00:00")),
       DayRecord(d.sql, 1) + Absence(5, d.sql, d.sql, 1),
       {On(d, "2")}},
      {"absence from later in the day: its first day not covered, its last one is",
       Calendar(before.sql) + Calendar(d.sql),
       DayRecord(before.sql, 1) + DayRecord(d.sql, 1) +
           Absence(5, At(before, "08:00:00"), At(d, "12:00:00"), 1),
       {On(d, "2")}},
      {"day record at midnight in full form; one with a time of day is no day record",
       Calendar(before.sql) + Calendar(d.sql),
       DayRecord(At(before, "00:00:00"), 1) + DayRecord(At(d, "08:00:00"), 1) +
           Absence(5, before.sql, d.sql, 1),
       {On(before, "2")}},
      {"window: ends on its first day at midnight in either form, or late that day",
       Calendar(start.sql),
       DayRecord(start.sql, 1) + Absence(5, MonthStart(16).sql, start.sql, 1) +
           Absence(5, MonthStart(16).sql, At(start, "00:00:00"), 1) +
           Absence(7, start.sql, At(start, "23:59:59"), 1),
       {On(start, "3")}},
      {"badges valid from or until today in either form",
       Coded(d.sql).system + Badge("B1", "{TODAY}", "NULL", "1") +
           Badge("B2", At(Day(0), "00:00:00"), "NULL", "1") +
           Badge("B3", At(Day(0), "00:00:01"), "NULL", "1") +
           Badge("B4", "{TODAY-10}", "{TODAY}", "1") +
           Badge("B5", "{TODAY-10}", At(Day(0), "00:00:00"), "1") +
           Badge("B6", "{TODAY-10}", At(Day(-1), "23:59:59"), "1"),
       Coded(d.sql).tenant + Absence(5, d.sql, d.sql, 1),
       {On(d, "2"), On(d, "2", "B1"), On(d, "2", "B2"), On(d, "2", "B4"), On(d, "2", "B5")}},
  };
  Expect(cases);
}

TEST_P(MdtTest, TenantsKeepToTheirOwnBadges) {
  // Person 4711 exists in both tenants, each with a badge of its own tenant.
  const CodedDay day = Coded(Day(-3).sql);
  db->Exec("QVSYSTEM", kSystemBase + day.system +
                           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
                           "('L2', '2', 'M002', '1', 0);" +
                           Badge("B4711", "{TODAY-10}", "NULL", "2"));
  for (const char* schema : {"M001", "M002"}) {
    db->CreateTenantSchema(schema);
    db->Exec(schema, kTenantBase + day.tenant);
  }
  // Statuses 5 and 9 are written as 2 and 3, so each line shows which schema its absence came
  // from. A badge lookup that ignored the tenant would give four lines instead of two.
  db->Exec("M001", Absence(5, Day(-3).sql, Day(-3).sql, 1));
  db->Exec("M002", Absence(9, Day(-3).sql, Day(-3).sql, 1));
  Harness h(*db);
  const std::string path = h.Output("mdt.imp");
  ASSERT_EQ(WriteFile(h.ctx, mdt::kFileType), Result::kDone) << h.AllMessages();
  Line second = On(Day(-3), "3", "B4711");
  second.licence = "L2";
  second.tenant = "2";
  EXPECT_EQ(Harness::ReadFile(path), On(Day(-3), "2").Text() + second.Text());
  EXPECT_EQ(h.messages, (std::vector<std::string>{
                            "Importdatei : " + path + " fuellen...",
                            "Schema: M001  Lizenz: L1  Mandant: 1",
                            "Schema: M002  Lizenz: L2  Mandant: 2",
                            "Import " + path + " fertig.",
                        }));
}

TEST_P(MdtTest, Failures) {
  const CodedDay day = Coded(Day(-3).sql);
  db->Exec("QVSYSTEM", kSystemBase + day.system +
                           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
                           "('L2', '2', 'M002', '1', 0);");
  db->CreateTenantSchema("M001");
  db->Exec("M001", kTenantBase + day.tenant + Absence(5, Day(-3).sql, Day(-3).sql, 1));
  db->CreateTenantSchema("M002");
  db->Exec("M002", "DROP TABLE QVS329ZTG;");
  {
    // The second tenant lacks the day records: its open fails after the
    // first tenant's line, and the failed file is not put in place.
    Harness h(*db);
    const std::string path = h.Output("mdt.imp");
    int written = 0;
    h.ctx.afterWrite = [&](int count) { written = count; };
    EXPECT_EQ(WriteFile(h.ctx, mdt::kFileType), Result::kDbFailed);
    EXPECT_EQ(written, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Asserted because the entries below are read by index. Entries 0 and 1 are the opening
    // message and the schema line of tenant 1, whose record was written before the failure.
    ASSERT_EQ(h.messages.size(), 6u) << h.AllMessages();
    EXPECT_EQ(h.messages[2], "Schema: M002  Lizenz: L2  Mandant: 2");
    EXPECT_EQ(h.messages[3], Format("Fehler in Fkt. SQLOpenMdt(). RC: %ld", db::kTableMissing));
    EXPECT_EQ(h.messages[4].rfind("Datenbankmeldung: ", 0), 0u);
    EXPECT_EQ(h.messages[5], "Import " + path + " fehlgeschlagen.");
  }
}

// Needs no database. A status without a mapping gives 0, and so do an empty and a non-numeric
// text. The two-digit 10 becomes 3, which fits the one byte the record has for the status.
TEST(MdtMappingTest, StatusAsWritten) {
  const struct {
    const char* fetched;
    const char* written;
  } cases[] = {{"2", "2"},  {"3", "3"},  {"5", "2"},  {"7", "3"}, {"9", "3"},
               {"10", "3"}, {"0", "0"},  {"1", "0"},  {"4", "0"}, {"6", "0"},
               {"8", "0"},  {"11", "0"}, {"-1", "0"}, {"", "0"},  {"x", "0"}};
  for (const auto& c : cases) EXPECT_EQ(mdt::MapStatus(c.fetched), c.written) << c.fetched;
}

TEST(MdtEnginesTest, SameBytesOnEveryEngine) {
  SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES();
  testing::ExpectSameOnAllEngines(testing::OnEachEngine([](testing::TestDatabase& db) {
    std::string system = kSystemBase + Badge("B4711", "{TODAY-10}", "NULL", "1");
    std::string tenant = kTenantBase;
    // Offsets divisible by 3 get no day record. Of the others, even ones take model 1 and odd ones
    // model 4, which starts two days ago, so day -1 is the only odd day within its validity.
    for (int offset = -40; offset <= 0; ++offset) {
      system += Calendar(Day(offset).sql);
      if (offset % 3 != 0) tenant += DayRecord(Day(offset).sql, offset % 2 == 0 ? 1 : 4);
    }
    // The absences overlap on days -25 to -20 and -10 to -1. On day -22, for example, two of them
    // meet a day record of model 1, and with two badges that makes four lines whose order must
    // agree between engines.
    tenant += Absence(5, Day(-40).sql, Day(-20).sql, 1) + Absence(9, Day(-25).sql, "{NOW}", 2) +
              Absence(3, Day(-10).sql, Day(-1).sql, 1);
    db.Exec("QVSYSTEM", system);
    db.CreateTenantSchema("M001");
    db.Exec("M001", tenant);
    Harness h(db);
    const std::string path = h.Output("mdt.imp");
    EXPECT_EQ(WriteFile(h.ctx, mdt::kFileType), Result::kDone) << h.AllMessages();
    const std::string content = Harness::ReadFile(path);
    // Engines that all wrote an empty file would agree too, so the comparison means something only
    // with content.
    EXPECT_FALSE(content.empty());
    return content;
  }));
}

SSTKEZ_ON_ALL_ENGINES(MdtTest);

}  // namespace
}  // namespace sstkez
