// Test engine "Oracle texts on PostgreSQL": every statement text the tool
// sends to Oracle runs on the test PostgreSQL with orafce (Oracle's functions
// for PostgreSQL) after the few mechanical rewrites below, and must give the
// rows the PostgreSQL dialect's text gives on the same fixture. The fixture
// sits on the boundaries of the texts' date and number handling.
//
// The statements come from the writers' SQL functions by their names of
// today; a renamed function is a one-line edit in Statements().
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "db/client.h"
#include "files/absence/fcd.h"
#include "files/absence/mdt.h"
#include "files/absence/mst.h"
#include "files/balance/saldo.h"
#include "files/balance/saldo_queries.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/master/kst.h"
#include "files/master/mnd.h"
#include "files/terminal/ftg.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/selective.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

using testing::EngineKind;
using testing::Harness;

// What turns an Oracle text into one PostgreSQL with orafce runs alike. A
// list that grows beyond a few lines means an Oracle text is wrong.
struct Rewrite {
  const char* pattern;  // case-insensitive
  // Inserted by std::regex_replace, where a dollar sign would have a special meaning. It must also
  // put back whatever the pattern consumed: the to_date pattern takes the opening bracket, so
  // "trunc(" brings one again.
  const char* replacement;
  // For the reader only; OnOrafce does not use it.
  const char* why;
};
// The word boundaries keep longer names such as SYSDATEX whole. Each rule runs over the output of
// the one before, so no replacement may contain a word that a later rule looks for. The last rule
// must keep the time of day: on 5 March 2024 at 07:43, last_day(add_months(CURRENT_DATE, -16)) + 1
// is 1 December 2022 at 07:43, so an absence ending on that day at midnight falls out.
// PostgreSQL's own CURRENT_DATE has no time and would let it in.
const Rewrite kRewrites[] = {
    {R"(\bsysdate\b)", "oracle.sysdate()", "orafce keeps Oracle's SYSDATE in its schema"},
    {R"(\bto_date\()", "trunc(",
     "to_date(date) goes through the session date format, which has no time part "
     "(the tool sets none): the day"},
    {R"(\bcurrent_date\b)", "LOCALTIMESTAMP(0)",
     "Oracle's CURRENT_DATE is a date with the time of day"},
};

// To be applied once per text: a second pass would find sysdate inside "oracle.sysdate()" again
// and wrap it a second time. The text is taken by value because each rule overwrites it.
std::string OnOrafce(std::string sql) {
  for (const Rewrite& r : kRewrites) {
    // One left-to-right pass per rule; inserted text is not searched again by the same rule, so
    // "oracle.sysdate()" does not trigger the sysdate rule without end.
    sql = std::regex_replace(sql, std::regex(r.pattern, std::regex::icase), r.replacement);
  }
  return sql;
}

// Works on strings alone, so the rewrites are checked even where the database test below is
// skipped. Between them the first two cases use all three rules, and the first nests one in
// another: to_date((SYSDATE+6)) becomes trunc((oracle.sysdate()+6)).
TEST(OracleTextRewriteTest, OnlyTheListedPiecesChange) {
  struct Case {
    const char* oracle;
    const char* rewritten;
  } cases[] = {
      {"KALDTM>=to_date(SYSDATE) and KALDTM<=to_date((SYSDATE+6))",
       "KALDTM>=trunc(oracle.sysdate()) and KALDTM<=trunc((oracle.sysdate()+6))"},
      {"BVFBIS >= last_day(add_months(CURRENT_DATE, -16)) + 1",
       "BVFBIS >= last_day(add_months(LOCALTIMESTAMP(0), -16)) + 1"},
      {"trunc(sysdate)-1", "trunc(oracle.sysdate())-1"},
      // Names that merely contain the words stay.
      {"select SYSDATEX, MYTO_DATE(x) from t", "select SYSDATEX, MYTO_DATE(x) from t"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.oracle);
    // OnOrafce returns a std::string, so this compares characters although the expected side is a
    // plain pointer.
    EXPECT_EQ(OnOrafce(k.oracle), k.rewritten);
  }
}

// Boundaries: validity from today, ended yesterday, ending today, starting
// tomorrow; calendar days today, today+6 (last of the window), today+7 and
// yesterday; time zones at non-round minutes; rows dated today and the day
// before; the month start 15 months back (on it at midnight, before it,
// after it); the holiday year window (last year in, the year before out);
// yearly rows of this and last year.
constexpr const char* kSystemRows = R"(
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDSTA, MNDDAT, MNDERF, MNDSCH, MNDSTO, MNDKON) VALUES
  ('L1', '1', 'Mandant', '0', '2024-03-05 07:43:17', 'erf', 'M001', '1000', 0),
  ('L2', '2', 'Zweiter', NULL, NULL, NULL, 'M002', NULL, 0);
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWPIN, ASWGRP, ASWLIZ, ASWMND,
                       ASWATP, ASWAAN, ASWSTA, ASWDAT, ASWERF) VALUES
  ('B1', 'P1', {TODAY}, NULL, 'K1', '1234', 'G', 'L1', '1', 'A', 'an', '0', '2024-03-05 23:59:01', 'e'),
  ('B2', 'P2', {TODAY-10}, {TODAY-1}, 'K1', NULL, NULL, 'L1', '1', NULL, NULL, NULL, NULL, NULL),
  ('B3', 'P3', {TODAY-10}, {TODAY}, 'K1', NULL, NULL, 'L1', '1', NULL, NULL, NULL, NULL, NULL),
  ('B4', 'P4', {TODAY+1}, NULL, 'K1', NULL, NULL, 'L1', '1', NULL, NULL, NULL, NULL, NULL),
  ('B5', 'P5', NULL, {TODAY+7}, 'K1', NULL, NULL, 'L1', '1', NULL, NULL, NULL, NULL, NULL);
INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) VALUES
  ('B1', '1000', 'C'), ('B2', '1000', 'C'), ('B3', '1000', NULL), ('B4', '1000', 'C'),
  ('B5', '2000', 'C');
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI) VALUES
  ('B1', 'K1', 'L1', '1', 'S', {TODAY}, NULL), ('B1', 'K2', 'L1', '1', 'S', {TODAY-5}, {TODAY-1}),
  ('B1', 'K3', 'L1', '1', 'S', {TODAY+1}, NULL), ('B3', 'K1', 'L1', '1', NULL, {TODAY-5}, {TODAY});
INSERT INTO QVSASWDNL (DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLKZE, DNLKZU, DNLKMP, DNLBKL,
                       DNLSTA, DNLERF) VALUES
  ('JOB1', 2, '1', 'L1', 'B1', 1, 'U', 'K', 'K1', 0, 'x'),
  ('JOB1', 1, '1', 'L1', 'B3', 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
  ('T1', 5, 'A1', NULL, NULL), ('T2', 12, 'A1', 'K9', NULL), ('T3', 1, 'A1', NULL, 4);
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A1', 1, 'K1', NULL);
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
  ('K1', 'A1', 'Z1', 1, 1, NULL), ('K1', 'A1', 'Z2', 2, NULL, NULL), ('K9', 'A1', 'Z3', 1, 0, NULL),
  ('K1', 'A1', 'Z4', 1, 1, 8);
INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA) VALUES
  ('Z1', 450, 727, NULL), ('Z2', 787, 1439, NULL), ('Z3', NULL, 601, NULL), ('Z4', 0, 60, NULL);
INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP) VALUES
  (1, {TODAY}, 1), (1, {TODAY+6}, 2), (1, {TODAY+7}, 1), (1, {TODAY-1}, 2);
INSERT INTO QVS133BAK (BAKDTM, BAKWTG) VALUES
  ({TODAY}, 5), ({TODAY+6}, 4), ({TODAY+7}, 2), ({TODAY-1}, 3);
INSERT INTO QVS1140TRM (TRMNAM, TRMSPR) VALUES ('T1', 1), ('T2', 2);
)";

// Rows a query must pass over stand beside those it must find. The balances take the latest day
// before today, so yesterday's row gives 10+1=11 up to 70+7=77 and today's 99s must not appear;
// the holiday days compare with the time of day and do take today's 3, 2, 1. The carry-over gives
// 30-1.5+2=30.5. P6 has no badge, so MST builds 'L1_P6' for it while MDT leaves it out. The
// shift-year rows cover both years because that query reads the year of yesterday, which on 1
// January is last year.
constexpr const char* kTenantRows = R"(
INSERT INTO QVS300PNR (PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL) VALUES
  ('P1', 'Eins', 'D', 'M', 'S'), ('P2', 'Zwei', NULL, NULL, NULL), ('P3', 'Drei', 'E', NULL, NULL),
  ('P4', 'Vier', NULL, NULL, NULL), ('P5', 'Fuenf', NULL, NULL, NULL),
  ('P6', 'Sechs', NULL, NULL, NULL);
INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO, BSVGBI) VALUES
  ('P1', 3, {TODAY}, NULL), ('P1', 7, {TODAY-10}, {TODAY-1}), ('P1', 9, {TODAY+1}, NULL);
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES ('P1', 'K100', '1');
INSERT INTO O1003KSTSTELLE (KSTNUM, KSTTXT, KSTERF, KSTAPZ, KSTSTA) VALUES
  ('K100', 'Kasse', 'e', 1, NULL), ('K200', 'Weg', 'e', 2, 4), ('K300', 'Lager', NULL, 3, 2);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES
  (1, '{YEAR-1}-12-24', 10), (2, '{YEAR}-01-01', 10), (3, '{YEAR-2}-12-31', 10), (4, {TODAY}, 11);
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (10, 'Feiertag', 'F', 1), (11, 'Tag', 'T', 0);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES
  (1, 'UR', 'Urlaub', 'A', '12', 1), (2, 'KR', 'Krank', 'B', NULL, 1), (3, 'X', 'nein', 'A', '1', 0),
  (4, NULL, 'ohne', NULL, NULL, 1);
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1) VALUES
  ('P1', 2, {TODAY-1}, {TODAY+2}, 1, 'K100', '2024-01-01 07:43:00'),
  ('P1', 3, {MONTHSTART-16}, {MONTHSTART-15}, 2, NULL, NULL),
  ('P1', 5, {MONTHSTART-16}, {MONTHSTART-16}, 1, NULL, NULL),
  ('P2', 9, {MONTHSTART-15}, {TODAY-400}, 2, 'K200', '2024-01-01 13:07:00'),
  ('P3', 16, {TODAY}, {TODAY}, 1, NULL, NULL), ('P6', 7, {TODAY}, {TODAY+1}, 2, NULL, NULL);
INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES
  ('P1', 'Abt1', '2000-01-01', NULL), ('P2', 'Abt2', '2000-01-01', {TODAY-500}),
  ('P3', 'Abt3', '2000-01-01', NULL), ('P6', 'Abt6', '2000-01-01', NULL);
INSERT INTO QVS329ZTG (ZTGPNR, ZTGVON, ZTGAZT) VALUES
  ('P1', {TODAY}, 7), ('P1', {TODAY-1}, 8), ('P6', {TODAY}, 7);
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES
  (7, '2000-01-01', NULL, 480), (8, '2000-01-01', NULL, 0);
INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, TGBVT3,
                       TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7) VALUES
  ('P1', {TODAY-1}, 1, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5, 60, 6, 70, 7),
  ('P1', {TODAY}, 1, 99, 9, 99, 9, 99, 9, 99, 9, 99, 9, 99, 9, 99, 9),
  ('P1', {TODAY-3}, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('P1', {TODAY}, 9), ('P1', {TODAY-2}, 4);
INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG) VALUES
  ('P1', '{YEAR}', 1.5, 30, 2), ('P1', '{YEAR-1}', 9, 9, 9);
INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG) VALUES
  ('P1', {TODAY}, 3, 2, 1), ('P1', {TODAY+1}, 9, 9, 9), ('P1', {TODAY-1}, 5, 5, 5);
INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZANS, SFZGEN, SFZRST, SFZVPL, SFZANT) VALUES
  ('P1', {TODAY-1}, 1, 2, 3, 4, 5), ('P1', {TODAY}, 9, 9, 9, 9, 9);
INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG) VALUES ('P1', '{YEAR}', 4.5), ('P1', '{YEAR-1}', 7);
)";

// One statement in both dialects, with what is needed to run either. A single column count and a
// single set of binds serve both texts, so the two must select equally many columns and take the
// same values in the same order.
struct Statement {
  std::string name;
  // As the tool sends it to Oracle; OnOrafce is applied only when the test runs it.
  std::string oracle;
  // Supplies the expected rows. The test shows that both texts agree, not that either is right by
  // itself.
  std::string postgres;
  int columns;
  // In placeholder order, :b0 first. A text that uses one value twice needs it listed twice, as
  // "Sld holidays" does with P1.
  db::Binds binds;
};

using Text = std::string;

// Every statement the tool sends with a dialect, in each of its variants,
// and the statements without one.
std::vector<Statement> Statements() {
  // Where a function takes no dialect, both sides of the entry hold the same text; such an entry
  // shows only that the text runs on PostgreSQL and finds a row.
  const db::Dialect o(db::Engine::kOracle), p(db::Engine::kPostgresql);
  // Has to be the schema the test creates and fills with kTenantRows.
  const std::string t = "M001";
  // The binds are chosen to hit fixture rows. The day plan asks for terminal T1, reader 5 and
  // weekday 5, which the fixture gives to today; today's day type 1 leaves Z1, as Z2 has type 2
  // and Z4 has status 8. For Z1 the times are 450 and 727 minutes, so '0730' and '1207'. Mst takes
  // the licence L1 before the tenant 1, since its first placeholder stands in the select list and
  // its second in the join.
  return {
      {"AswBkl badge",
       aswbkl::CursorSql(o, "", true),
       aswbkl::CursorSql(p, "", true),
       5,
       {Text("B1")}},
      {"AswBkl all", aswbkl::CursorSql(o, "", false), aswbkl::CursorSql(p, "", false), 5, {}},
      {"Mnd", mnd::CursorSql(o, "", false), mnd::CursorSql(p, "", false), 6, {}},
      {"Kst", kst::CursorSql(o, t, false), kst::CursorSql(p, t, false), 4, {}},
      {"Badge one",
       idstamm::CursorSql(o, t, true),
       idstamm::CursorSql(p, t, true),
       20,
       {Text("1"), Text("B1")}},
      {"Badge all",
       idstamm::CursorSql(o, t, false),
       idstamm::CursorSql(p, t, false),
       20,
       {Text("1")}},
      {"BsvMap", idstamm::BsvMapSql(o), idstamm::BsvMapSql(p), 1, {Text("P1")}},
      {"KstLookup", idstamm::KstSql(), idstamm::KstSql(), 1, {Text("P1")}},
      {"KstKalLookup", idstamm::KstKalSql(), idstamm::KstKalSql(), 2, {Text("P1")}},
      {"41P one area",
       mgsst41p::CursorSql(o, "", true),
       mgsst41p::CursorSql(p, "", true),
       8,
       {Text("A1")}},
      {"41P all", mgsst41p::CursorSql(o, "", false), mgsst41p::CursorSql(p, "", false), 8, {}},
      {"Ftg", ftg::CursorSql(o, t, false), ftg::CursorSql(p, t, false), 8, {}},
      {"AswDnl", QvsAswDnlSql(), QvsAswDnlSql(), 11, {Text("JOB1")}},
      {"GetSchema", GetSchemaSql(), GetSchemaSql(), 1, {Text("1"), Text("L1")}},
      {"ZKOzurBKL", ZKOzurBKLSql(), ZKOzurBKLSql(), 1, {Text("K1")}},
      {"20P one area",
       mgsst20p::CursorSql(o, "", true),
       mgsst20p::CursorSql(p, "", true),
       3,
       {Text("A1")}},
      {"20P all", mgsst20p::CursorSql(o, "", false), mgsst20p::CursorSql(p, "", false), 3, {}},
      {"20P day plan",
       mgsst20p::TagesPlanSql(o),
       mgsst20p::TagesPlanSql(p),
       1,
       {Text("T1"), 5LL, 5LL}},
      {"20P times", mgsst20p::UhrZeitSql(o), mgsst20p::UhrZeitSql(p), 2, {Text("Z1")}},
      {"35P one area",
       mgsst35p::CursorSql(o, "", true),
       mgsst35p::CursorSql(p, "", true),
       9,
       {Text("A1")}},
      {"35P all", mgsst35p::CursorSql(o, "", false), mgsst35p::CursorSql(p, "", false), 9, {}},
      {"Sld carry-over", UrlaubsvortraegeSql(o, t), UrlaubsvortraegeSql(p, t), 3, {Text("P1")}},
      {"Sld holidays", UrlaubstageSql(o, t), UrlaubstageSql(p, t), 3, {Text("P1"), Text("P1")}},
      {"Sld shift day", SchichtfreizeitTagSql(o, t), SchichtfreizeitTagSql(p, t), 5, {Text("P1")}},
      {"Sld shift year",
       SchichtfreizeitJahrSql(o, t),
       SchichtfreizeitJahrSql(p, t),
       1,
       {Text("P1")}},
      {"Sld balances", SaldenwerteSql(o, t), SaldenwerteSql(p, t), 8, {Text("P1"), Text("P1")}},
      {"Sld traffic light", AmpelkontoSql(o, t), AmpelkontoSql(p, t), 1, {Text("P1"), Text("P1")}},
      {"Sld badges", saldo::CursorSql(o, t, false), saldo::CursorSql(p, t, false), 5, {Text("1")}},
      {"Mst",
       mst::CursorSql(o, t, false),
       mst::CursorSql(p, t, false),
       11,
       {Text("L1"), Text("1")}},
      {"Fcd", fcd::CursorSql(o, t, false), fcd::CursorSql(p, t, false), 5, {}},
      {"Mdt", mdt::CursorSql(o, t, false), mdt::CursorSql(p, t, false), 7, {Text("1")}},
  };
}

// Rows as text, one line each, sorted: the order of the rows is for the
// writers' own tests (not every Oracle text sorts).
std::vector<std::string> Rows(db::Connection& c, const std::string& sql, int columns,
                              const db::Binds& binds) {
  // The binds go in twice: to Prepare in this vector and to Open as they were passed.
  std::vector<db::BindValue> types;
  for (const db::BindValue& b : binds) types.push_back(b);
  db::Query q;
  // Every column is requested as text, whatever its type, so that one loop can read all statements
  // and the rows can be compared as strings.
  const db::Status prepared =
      c.Prepare(sql, std::vector<db::Column>(static_cast<std::size_t>(columns), db::Text(0)), types,
                db::Mode::kStream, q);
  // A fatal assertion returns void and cannot be used in a function with a result, so the failure
  // is recorded here and the next line leaves.
  EXPECT_EQ(prepared, db::kOk) << prepared << "\n" << sql;
  // A query that was not prepared must not be opened. The marker keeps this result from looking
  // like an empty one.
  if (!prepared.ok()) return {"(not prepared)"};
  const db::Status opened = q.Open(binds);
  EXPECT_EQ(opened, db::kOk) << opened << "\n" << sql;
  std::vector<std::string> rows;
  db::Row row;
  db::Status status;
  // Ends on any status other than kOk, so the end of the rows and an error in the middle both
  // arrive here; the check after the loop tells them apart.
  while ((status = q.Fetch(row)) == db::kOk) {
    std::string line;
    // A null is written differently from an empty text, so a dialect that returns one for the
    // other is noticed. The bar after each field keeps "a","bc" apart from "ab","c". The map flag
    // of P1, for example, becomes the line "3|".
    for (const db::Field& f : row) line += (f.null ? std::string("<null>") : f.text) + "|";
    rows.push_back(line);
  }
  // Without this check a fetch that broke off would pass for a shorter result, and two texts
  // failing at the same row would even compare equal.
  EXPECT_EQ(status, db::kNoData) << status << "\n" << sql;
  // Duplicates are kept, so a text that returns a row twice differs from one that returns it once.
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(OracleTextsOnPostgresTest, SameRowsAsThePostgresDialect) {
  const std::vector<EngineKind> engines = testing::TestEngines();
  // Looked up before anything is created, so a run without PostgreSQL ends as skipped and not as
  // failed.
  if (std::find(engines.begin(), engines.end(), EngineKind::kPostgres) == engines.end()) {
    GTEST_SKIP() << "needs PostgreSQL (SSTKEZ_TEST_PG)";
  }
  auto db = testing::TestDatabase::Create(EngineKind::kPostgres);
  // Needs orafce installed on the test server. It provides the oracle schema that the search path
  // and the rewritten sysdate refer to.
  db->Admin("CREATE EXTENSION orafce");
  // The schema has to exist before kTenantRows can be loaded into it.
  db->CreateTenantSchema("M001");
  db->Exec("QVSYSTEM", kSystemRows);
  db->Exec("M001", kTenantRows);
  // Declared after db and so destroyed before it, while the database it refers to still exists.
  Harness h(*db);
  // All that follows runs on this one connection: the two settings below belong to its session and
  // would not reach another.
  db::Connection& c = h.ctx.db();
  // Unqualified tables live in the tenant schema; orafce's functions after
  // PostgreSQL's own, which the PostgreSQL texts use. SYSDATE in the
  // session's time zone, as the PostgreSQL texts' clock.
  for (const char* setting :
       {"select set_config('search_path', 'm001, qvsystem, public, oracle', false)",
        "select set_config('orafce.timezone', current_setting('TimeZone'), false)"}) {
    // set_config is called through a select, so Rows can run it like any statement and gets one
    // row back. Its last argument, false, makes the setting last for the session and not just for
    // the current transaction.
    EXPECT_EQ(Rows(c, setting, 1, {}).size(), 1u);
  }
  for (const Statement& s : Statements()) {
    SCOPED_TRACE(s.name);
    const std::string oracle = OnOrafce(s.oracle);
    // The PostgreSQL text runs first and unchanged, on the same connection and fixture as the
    // rewritten Oracle text.
    const std::vector<std::string> expected = Rows(c, s.postgres, s.columns, s.binds);
    // A statement the fixture leaves empty would prove nothing.
    EXPECT_FALSE(expected.empty()) << s.postgres;
    // Prints the rewritten text, the one PostgreSQL really ran, so that it can be tried by hand. A
    // mismatch does not stop the loop, and the remaining statements are still compared.
    EXPECT_EQ(Rows(c, oracle, s.columns, s.binds), expected) << oracle;
  }
}

}  // namespace
}  // namespace sstkez
