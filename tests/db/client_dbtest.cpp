#include <chrono>

#include "app/run_control.h"
#include "base/text.h"
#include "db/client.h"
#include "db/session.h"
#include "export/frame.h"
#include "files/absence/test_dates.h"
#include "files/master/idstamm.h"
#include "files/master/mnd.h"
#include "files/terminal/ftg.h"
#include "support/engine_test.h"
#include "support/scoped_env.h"

namespace sstkez {
namespace {

using testing::EngineKind;
using testing::EngineTest;
using testing::Harness;

class ClientTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db->Exec("QVSYSTEM",
             "INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('A', '1'), ('B', NULL), ('C', '3');");
  }
};

TEST_P(ClientTest, FetchStatuses) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  db::Query q;
  // LIZVER has no indicator here: its NULL is -1405, the row still comes.
  ASSERT_EQ(c.Prepare("select LIZPRD, LIZVER from QVSYSTEM.QVS110LIZ order by LIZPRD",
                      {db::Text(5), db::Text(5, false)}, {}, db::Mode::kStream, q),
            db::kOk);
  db::Row row;
  EXPECT_EQ(q.Fetch(row), db::kFetchOutOfSequence);  // not open yet
  ASSERT_EQ(q.Open(), db::kOk);
  EXPECT_EQ(q.Fetch(row), db::kOk);
  EXPECT_EQ(row[0].text, "A");
  EXPECT_EQ(q.Fetch(row), db::kNullNoIndicator);
  EXPECT_EQ(row[0].text, "B");
  EXPECT_TRUE(row[1].null);
  EXPECT_EQ(row[1].text, "");
  EXPECT_EQ(q.Fetch(row), db::kOk);
  EXPECT_EQ(q.Fetch(row), db::kNoData);
  EXPECT_EQ(q.Fetch(row), db::kFetchOutOfSequence);  // past the end
  q.Close();
  EXPECT_EQ(q.Fetch(row), db::kFetchOutOfSequence);
  // Opened again, the same statement delivers from the start.
  ASSERT_EQ(q.Open(), db::kOk);
  EXPECT_EQ(q.Fetch(row), db::kOk);
  EXPECT_EQ(row[0].text, "A");
}

// A statement waits a bounded time for a lock another session holds, then
// fails with the engine's error like any other.
TEST_P(ClientTest, LockWaitIsBounded) {
  Harness h(*db);
  h.ctx.db().SetLockTimeout(1);
  ASSERT_EQ(h.session.dbConnect("", "", db->service(), "QVSYSTEM"), db::kOk);
  db->HoldLock("QVS110LIZ");
  const auto start = std::chrono::steady_clock::now();
  double version = 0;
  const db::Status status = h.session.SQLReadProductVersion("A%", version);
  const auto waited = std::chrono::steady_clock::now() - start;
  db->ReleaseLock();
  EXPECT_TRUE(status.IsError()) << status;
  EXPECT_FALSE(status.message().empty());
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(10));
  // The next connection reads again.
  ASSERT_EQ(h.session.dbConnect("", "", db->service(), "QVSYSTEM"), db::kOk);
  EXPECT_EQ(h.session.SQLReadProductVersion("A%", version), db::kOk);
  EXPECT_EQ(version, 1);
}

// User and password values with blanks and quotes reach the engine whole,
// whatever the form of the service text.
TEST_P(ClientTest, ConnectValuesWithBlanks) {
  if (GetParam() != EngineKind::kPostgres) GTEST_SKIP() << "user and password reach PostgreSQL";
  db->Admin("DROP ROLE IF EXISTS \"qv user\"");
  db->Admin("CREATE ROLE \"qv user\" LOGIN PASSWORD 'pa s\\s''x'");
  db::Connection c;
  const db::Status status = c.Connect("qv user", "pa s\\s'x", db->service());
  EXPECT_EQ(status, db::kOk) << status.message();
}

TEST_P(ClientTest, SingleRowQueriesAndBinds) {
  Harness h(*db);
  db::Query q;
  ASSERT_EQ(h.ctx.db().Prepare("select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD like :b0",
                               {db::Text(4)}, {std::string()}, db::Mode::kSmall, q),
            db::kOk);
  db::Row row;
  EXPECT_EQ(q.ReadOne({std::string("C")}, row), db::kOk);
  EXPECT_EQ(row[0].text, "3");
  EXPECT_EQ(q.ReadOne({std::string("Z")}, row), db::kNoData);
  EXPECT_EQ(q.ReadOne({std::string("%")}, row), db::kTooManyRows);
  // Again with the same value: the result read in part before is not
  // continued.
  EXPECT_EQ(q.ReadOne({std::string("%")}, row), db::kTooManyRows);
  EXPECT_EQ(q.ReadOne({std::string("B")}, row), db::kOk);
  EXPECT_TRUE(row[0].null);
}

TEST_P(ClientTest, EngineErrorsBecomeStatuses) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  struct Case {
    const char* sql;
    db::Status status;
  } cases[] = {
      {"select X from QVSYSTEM.NO_SUCH_TABLE", db::kTableMissing},
      {"select NO_SUCH_COLUMN from QVSYSTEM.QVS110LIZ", db::kInvalidIdentifier},
      {"select from where", db::kSyntaxError},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    db::Query q;
    db::Status st = c.Prepare(k.sql, {db::Text(5)}, {}, db::Mode::kStream, q);
    if (st == db::kOk) st = q.Open();
    EXPECT_EQ(st, k.status);
    EXPECT_FALSE(st.message().empty());
  }
  // The connection stays usable afterwards.
  double version = 0;
  EXPECT_EQ(h.session.SQLReadProductVersion("%", version), db::kOk);
}

// A stream that cannot be opened leaves the connection as it found it:
// the next stream and lookup work.
TEST_P(ClientTest, FailedStreamOpenLeavesTheConnectionUsable) {
  const bool sqlite = testing::SqlEngine(GetParam()) == db::Engine::kSqlite;
  struct Case {
    const char* sql;
    std::string bind;
    long status;  // SQLite reads 'x' as 0
  } cases[] = {
      {"select LIZPRD from QVSYSTEM.NO_SUCH_TABLE where LIZPRD = :b0", "A", db::kTableMissing},
      // Fails when the cursor is declared with its value.
      {"select LIZPRD from QVSYSTEM.QVS110LIZ where LIZPRD = CAST(CAST(:b0 AS INTEGER) AS "
       "VARCHAR(9))",
       "x", sqlite ? db::kOk : db::kInvalidNumber},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    Harness h(*db);
    db::Connection& c = h.ctx.db();
    db::Query failing, good, lookup;
    db::Row row;
    db::Status status = OpenQuery(c, failing, k.sql, {db::Text(5)}, {k.bind}, db::Mode::kStream);
    // Over ODBC the error may wait for the first fetch.
    if (status.ok()) status = failing.Fetch(row);
    EXPECT_EQ(status.code() == db::kNoData ? db::kOk : status.code(), k.status);
    failing.Close();
    ASSERT_EQ(c.Prepare("select LIZPRD from QVSYSTEM.QVS110LIZ order by LIZPRD", {db::Text(5)}, {},
                        db::Mode::kStream, good),
              db::kOk);
    ASSERT_EQ(good.Open(), db::kOk);
    EXPECT_EQ(good.Fetch(row), db::kOk);
    EXPECT_EQ(row[0].text, "A");
    good.Close();
    EXPECT_EQ(OpenQuery(c, lookup, "select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0",
                        {db::Text(5)}, {std::string("C")}, db::Mode::kTolerant),
              db::kOk);
    EXPECT_EQ(lookup.Fetch(row), db::kOk);
    EXPECT_EQ(row[0].text, "3");
  }
}

TEST_P(ClientTest, TolerantLookupInsideOpenCursor) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  db::Query outer, lookup;
  ASSERT_EQ(c.Prepare("select LIZPRD from QVSYSTEM.QVS110LIZ order by LIZPRD", {db::Text(5)}, {},
                      db::Mode::kStream, outer),
            db::kOk);
  ASSERT_EQ(c.Prepare("select CAST(LIZVER AS INTEGER) from QVSYSTEM.QVS110LIZ where LIZPRD = :b0",
                      {db::Int()}, {std::string()}, db::Mode::kTolerant, lookup),
            db::kOk);
  db->Exec("QVSYSTEM", "INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('AA', 'x');");
  ASSERT_EQ(outer.Open(), db::kOk);
  db::Row row, value;
  std::string values;
  db::Status status;
  while ((status = outer.Fetch(row)) == db::kOk) {
    // 'x' is no number: PostgreSQL fails that lookup, SQLite reads 0.
    const db::Status looked = lookup.ReadOne({row[0].text}, value);
    values += looked == db::kOk ? std::to_string(value[0].integer) : "E";
  }
  EXPECT_EQ(status, db::kNoData);
  EXPECT_EQ(values, testing::SqlEngine(GetParam()) == db::Engine::kSqlite ? "1003" : "1E03");
}

// 2,500 numbered rows in order (three batches, no sort: each value is
// computed when its row is fetched); `value` is the second column.
std::string NumberedRows(const std::string& value) {
  return "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 2500) "
         "SELECT n, " +
         value + " FROM g";
}

// A stream that reads ahead delivers what one that does not delivers: every
// row, with other statements run between its batches, and a failing batch
// after the rows before it, the connection usable once the stream is closed;
// the statements run while a failed batch was read ahead find the
// transaction as they would without it.
TEST_P(ClientTest, ReadAheadDeliversWhatAStreamDelivers) {
  struct Case {
    const char* name;
    std::string value;
    long long rows;  // delivered before the final status (SQLite: all, 'x' reads as 0)
    long final;      // on PostgreSQL; SQLite ends with 1403
  } cases[] = {
      {"every row", "CAST(n AS INTEGER)", 2500, db::kNoData},
      // Row 1001 starts a batch on every engine (1,000 rows a batch).
      {"second batch fails",
       "CAST(CASE WHEN n = 1001 THEN 'x' ELSE CAST(n AS VARCHAR(9)) END AS INTEGER)", 1000,
       db::kInvalidNumber},
      // Opened on PostgreSQL together with the first batch, whose failure
      // the first fetch reports.
      {"first batch fails",
       "CAST(CASE WHEN n = 1 THEN 'x' ELSE CAST(n AS VARCHAR(9)) END AS INTEGER)", 0,
       db::kInvalidNumber},
  };
  const bool sqlite = testing::SqlEngine(GetParam()) == db::Engine::kSqlite;
  for (const Case& k : cases) {
    for (bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (ahead ? ", read ahead" : ""));
      Harness h(*db);
      db::Connection& c = h.ctx.db();
      db::Query stream, lookup, tolerant, inner;
      ASSERT_EQ(
          c.Prepare(NumberedRows(k.value), {db::Int(), db::Int()}, {}, db::Mode::kStream, stream),
          db::kOk);
      ASSERT_EQ(c.Prepare(NumberedRows("n"), {db::Int(), db::Int()}, {}, db::Mode::kStream, inner),
                db::kOk);
      ASSERT_EQ(c.Prepare("select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0", {db::Text(5)},
                          {std::string()}, db::Mode::kSmall, lookup),
                db::kOk);
      ASSERT_EQ(c.Prepare("select CAST(LIZPRD AS INTEGER) from QVSYSTEM.QVS110LIZ where LIZPRD = "
                          ":b0",
                          {db::Int()}, {std::string()}, db::Mode::kTolerant, tolerant),
                db::kOk);
      if (ahead) stream.ReadAhead();
      ASSERT_EQ(stream.Open(), db::kOk);
      db::Row row, value;
      db::Status status;
      long long rows = 0, sum = 0;  // of the second column
      std::string looked;
      while ((status = stream.Fetch(row)) == db::kOk) {
        ++rows;
        sum += row[1].integer;
        // Another stream at the start of a batch and lookups at its ends,
        // while the next one may be in flight; the tolerant lookup fails on
        // PostgreSQL ('A' is no number).
        if (row[0].integer % 1000 == 1) {
          db::Row first;
          looked +=
              inner.Open() == db::kOk && inner.Fetch(first) == db::kOk && first[0].integer == 1
                  ? "N"
                  : "F";
          inner.Close();
        }
        if (row[0].integer % 1000 == 0 || row[0].integer % 1000 == 1) {
          looked += lookup.ReadOne({std::string("C")}, value) == db::kOk ? value[0].text : "E";
          looked += tolerant.ReadOne({std::string("A")}, value) == db::kOk ? "0" : "T";
        }
      }
      const long long expectedRows = sqlite ? 2500 : k.rows;
      EXPECT_EQ(rows, expectedRows);
      EXPECT_EQ(status.code(), sqlite ? db::kNoData : k.final);
      if (!sqlite || k.final == db::kNoData) {
        EXPECT_EQ(sum, expectedRows * (expectedRows + 1) / 2);
      }
      // A batch read ahead that fails changes nothing for the lookups run
      // before its fetch.
      std::string expected;
      for (long long n = 1; n <= expectedRows; ++n) {
        if (n % 1000 == 1) expected += "N";
        if (n % 1000 == 0 || n % 1000 == 1) expected += sqlite ? "30" : "3T";
      }
      EXPECT_EQ(looked, expected);
      stream.Close();
      EXPECT_EQ(lookup.ReadOne({std::string("C")}, value), db::kOk);
      EXPECT_EQ(value[0].text, "3");
    }
  }
}

// A stream closed, or its connection closed, while its next batch is in
// flight leaves nothing behind.
TEST_P(ClientTest, ReadAheadAbandoned) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  db::Query lookup;
  ASSERT_EQ(c.Prepare("select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0", {db::Text(5)},
                      {std::string()}, db::Mode::kSmall, lookup),
            db::kOk);
  db::Row row;
  for (int round = 0; round < 2; ++round) {
    db::Query stream;
    ASSERT_EQ(c.Prepare(NumberedRows("n"), {db::Int(), db::Int()}, {}, db::Mode::kStream, stream),
              db::kOk);
    stream.ReadAhead();
    ASSERT_EQ(stream.Open(), db::kOk);
    ASSERT_EQ(stream.Fetch(row), db::kOk);
    EXPECT_EQ(row[0].integer, 1);
    if (round == 0) {
      stream.Close();
      EXPECT_EQ(lookup.ReadOne({std::string("C")}, row), db::kOk);
      EXPECT_EQ(row[0].text, "3");
    } else {
      c.Disconnect();
      EXPECT_FALSE(c.connected());
      EXPECT_EQ(stream.Fetch(row), db::kNotConnected);
    }
  }
}

// Queries sent together deliver what each opened alone delivers, whatever
// order they are read in and whatever runs between: a failed tolerant one
// (PostgreSQL: 'A' is no number) is undone without harm to the others or to
// an open stream.
TEST_P(ClientTest, SentQueries) {
  const bool sqlite = testing::SqlEngine(GetParam()) == db::Engine::kSqlite;
  for (bool inStream : {false, true}) {
    SCOPED_TRACE(inStream ? "inside a stream" : "alone");
    Harness h(*db);
    db::Connection& c = h.ctx.db();
    db::Query stream, version, number, again, later;
    ASSERT_EQ(c.Prepare(NumberedRows("n"), {db::Int(), db::Int()}, {}, db::Mode::kStream, stream),
              db::kOk);
    const std::string versionSql = "select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0";
    ASSERT_EQ(c.Prepare(versionSql, {db::Text(5)}, {std::string()}, db::Mode::kTolerant, version),
              db::kOk);
    ASSERT_EQ(c.Prepare("select CAST(LIZPRD AS INTEGER) from QVSYSTEM.QVS110LIZ where LIZPRD = :b0",
                        {db::Int()}, {std::string()}, db::Mode::kTolerant, number),
              db::kOk);
    ASSERT_EQ(c.Prepare(versionSql, {db::Text(5)}, {std::string()}, db::Mode::kSmall, again),
              db::kOk);
    ASSERT_EQ(c.Prepare(versionSql, {db::Text(5)}, {std::string()}, db::Mode::kSmall, later),
              db::kOk);
    db::Row row;
    long long streamed = 0;
    if (inStream) {
      ASSERT_EQ(stream.Open(), db::kOk);
      ASSERT_EQ(stream.Fetch(row), db::kOk);
      ++streamed;
    }
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(version.Send({std::string("C")}), db::kOk);
      ASSERT_EQ(again.Send({std::string("A")}), db::kOk);
      // An engine that ran it at once has its error at once.
      const db::Status sent = number.Send({std::string("A")});
      ASSERT_EQ(later.Send({std::string("C")}), db::kOk);
      // Read in another order than sent, a stream's batch in between.
      EXPECT_EQ(again.Fetch(row), db::kOk);
      EXPECT_EQ(row[0].text, "1");
      EXPECT_EQ(again.Fetch(row), db::kNoData);
      if (inStream) {
        while (streamed < 1000 * (round + 1) + 1 && stream.Fetch(row) == db::kOk) ++streamed;
      }
      const db::Status failed = sent.ok() ? number.Fetch(row) : sent;
      EXPECT_EQ(failed.code(), sqlite ? db::kOk : db::kInvalidNumber);
      EXPECT_EQ(version.Fetch(row), db::kOk);
      EXPECT_EQ(row[0].text, "3");
      EXPECT_EQ(version.Fetch(row), db::kNoData);
      // Sent after the failing one: in its pipeline natively on PostgreSQL.
      const db::Status after = later.Fetch(row);
      if (GetParam() == testing::EngineKind::kPostgres) {
        EXPECT_TRUE(after.IsError()) << after.message();
        EXPECT_EQ(later.ReadOne({std::string("C")}, row), db::kOk);
      } else {
        EXPECT_EQ(after, db::kOk) << after.message();
      }
      EXPECT_EQ(row[0].text, "3");
      version.Close();
      number.Close();
      again.Close();
      later.Close();
    }
    // Sent and closed unread.
    ASSERT_EQ(version.Send({std::string("C")}), db::kOk);
    version.Close();
    EXPECT_EQ(version.ReadOne({std::string("A")}, row), db::kOk);
    EXPECT_EQ(row[0].text, "1");
    if (inStream) {
      while (stream.Fetch(row) == db::kOk) ++streamed;
      EXPECT_EQ(streamed, 2500);
    }
  }
}

// Queries released and prepared again with the same text, columns, binds
// and mode: each answers for its own values, also after a failed run of
// that text and after a reconnect. Natively on PostgreSQL they share one
// statement the server keeps prepared (and plans once for many runs), and
// the statements kept for released queries stay few.
TEST_P(ClientTest, QueriesPreparedAgainAfterRelease) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  const bool native = GetParam() == EngineKind::kPostgres;
  const std::string sql = "select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0";
  // Prepared statements of the session whose text holds `piece`, and how
  // often they ran (PostgreSQL only).
  const auto serverStatements = [&](const std::string& piece, long long* runs) {
    db::Query q;
    db::Row row;
    // The pattern is joined by the server, so that this text does not match it.
    EXPECT_EQ(c.Prepare("select count(*), coalesce(sum(generic_plans + custom_plans), 0) from "
                        "pg_prepared_statements where statement like '%' || :b0 || '%'",
                        {db::Int(), db::Int()}, {std::string()}, db::Mode::kSmall, q),
              db::kOk);
    EXPECT_EQ(q.ReadOne({piece}, row), db::kOk);
    if (runs != nullptr) *runs = row[1].integer;
    return row[0].integer;
  };
  struct Case {
    const char* product;
    const char* version;  // nullptr: NULL
  };
  const Case cases[] = {{"A", "1"}, {"B", nullptr}, {"C", "3"}, {"A", "1"},
                        {"C", "3"}, {"B", nullptr}, {"C", "3"}, {"A", "1"}};
  for (db::Mode mode : {db::Mode::kSmall, db::Mode::kBuffered}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.product);
      db::Query q;
      ASSERT_EQ(c.Prepare(sql, {db::Text(5)}, {std::string()}, mode, q), db::kOk);
      db::Row row;
      ASSERT_EQ(q.ReadOne({std::string(k.product)}, row), db::kOk);
      EXPECT_EQ(row[0].null, k.version == nullptr);
      if (k.version != nullptr) {
        EXPECT_EQ(row[0].text, k.version);
      }
    }
  }
  if (native) {
    long long runs = 0;
    // One statement per mode, each run for every query.
    EXPECT_EQ(serverStatements("QVS110LIZ where LIZPRD = $1", &runs), 2);
    EXPECT_EQ(runs, 2 * static_cast<long long>(std::size(cases)));
  }

  // A run that failed: its statement is not kept, the text runs again.
  const std::string failing =
      "select CAST(LIZPRD AS INTEGER) from QVSYSTEM.QVS110LIZ "
      "where LIZPRD = :b0";
  for (const char* product : {"A", "A"}) {
    db::Query q;
    ASSERT_EQ(c.Prepare(failing, {db::Int()}, {std::string()}, db::Mode::kSmall, q), db::kOk);
    db::Row row;
    const db::Status status = q.ReadOne({std::string(product)}, row);
    if (testing::SqlEngine(GetParam()) != db::Engine::kSqlite) {
      EXPECT_EQ(status, db::kInvalidNumber) << status.message();
    }
  }
  if (native) {
    EXPECT_EQ(serverStatements("CAST(LIZPRD AS INTEGER)", nullptr), 0);
  }

  // Many texts released in turn: the oldest kept ones are let go.
  for (int n = 0; n < 100; ++n) {
    db::Query q;
    ASSERT_EQ(c.Prepare("select LIZVER, " + std::to_string(n) +
                            " from QVSYSTEM.QVS110LIZ where LIZPRD = :b0",
                        {db::Text(5), db::Int()}, {std::string()}, db::Mode::kSmall, q),
              db::kOk);
    db::Row row;
    ASSERT_EQ(q.ReadOne({std::string("C")}, row), db::kOk);
    EXPECT_EQ(row[1].integer, n);
  }
  if (native) {
    const long long kept = serverStatements(" from QVSYSTEM.QVS110LIZ where LIZPRD = $1", nullptr);
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 40);
  }

  // After a reconnect the text is prepared anew on the new session.
  EXPECT_EQ(h.session.dbReconnect(), 1);
  db::Query q;
  ASSERT_EQ(c.Prepare(sql, {db::Text(5)}, {std::string()}, db::Mode::kSmall, q), db::kOk);
  db::Row row;
  ASSERT_EQ(q.ReadOne({std::string("C")}, row), db::kOk);
  EXPECT_EQ(row[0].text, "3");
  if (native) {
    EXPECT_EQ(serverStatements("QVS110LIZ where LIZPRD = $1", nullptr), 1);
  }
}

// A text naming a tenant's table without schema, prepared again after each
// switch of the tenant (natively on PostgreSQL and SQLite the statement kept
// for it is used again): it reads the current tenant's rows, and a tenant
// without the table reports it missing; on SQLite, whose statements kept go
// with the switch, when it is prepared, as a first preparation there does.
TEST_P(ClientTest, TextPreparedAgainAfterTenantSwitch) {
  db->CreateTenantSchema("M001");
  db->CreateTenantSchema("M002");
  db->CreateTenantSchema("M003");
  db->Exec("M001", "INSERT INTO QVS300PNR (PNRNUM) VALUES ('1'), ('2');");
  db->Exec("M002", "INSERT INTO QVS300PNR (PNRNUM) VALUES ('3');");
  db->Exec("M003", "DROP TABLE QVS300PNR;");
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  struct Case {
    const char* tenant;
    long long persons;  // -1: the table is missing
  };
  const Case cases[] = {{"M001", 2}, {"M001", 2}, {"M002", 1}, {"M003", -1},
                        {"M001", 2}, {"M002", 1}, {"M002", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tenant);
    ASSERT_EQ(c.SetSchema(k.tenant), db::kOk);
    db::Query q;
    db::Status status = c.Prepare("select count(*) from QVS300PNR where PNRNUM <> :b0", {db::Int()},
                                  {std::string()}, db::Mode::kSmall, q);
    if (k.persons < 0 && testing::SqlEngine(GetParam()) == db::Engine::kSqlite) {
      EXPECT_EQ(status, db::kTableMissing) << status.message();
      continue;
    }
    db::Row row;
    if (status.ok()) status = q.ReadOne({std::string("x")}, row);
    if (k.persons < 0) {
      EXPECT_EQ(status, db::kTableMissing) << status.message();
    } else {
      ASSERT_EQ(status, db::kOk) << status.message();
      EXPECT_EQ(row[0].integer, k.persons);
    }
  }
}

// A connection ended from outside while lookups are sent, and while a
// stream has its next batch under way: each reports the lost connection,
// none waits for ever, and the connection can still be closed.
TEST_P(ClientTest, ConnectionLostWithStatementsUnderWay) {
  if (testing::SqlEngine(GetParam()) != db::Engine::kPostgresql) GTEST_SKIP() << "needs a server";
  for (bool inStream : {false, true}) {
    SCOPED_TRACE(inStream ? "inside a stream" : "alone");
    Harness h(*db);
    db::Connection& c = h.ctx.db();
    db::Query stream, version, number;
    ASSERT_EQ(c.Prepare(NumberedRows("n"), {db::Int(), db::Int()}, {}, db::Mode::kStream, stream),
              db::kOk);
    const std::string sql = "select LIZVER from QVSYSTEM.QVS110LIZ where LIZPRD = :b0";
    ASSERT_EQ(c.Prepare(sql, {db::Text(5)}, {std::string()}, db::Mode::kTolerant, version),
              db::kOk);
    ASSERT_EQ(c.Prepare(sql, {db::Text(5)}, {std::string()}, db::Mode::kSmall, number), db::kOk);
    db::Row row;
    if (inStream) {
      stream.ReadAhead();
      ASSERT_EQ(stream.Open(), db::kOk);
      ASSERT_EQ(stream.Fetch(row), db::kOk);
    }
    const long long pid = c.BackendId();
    ASSERT_GT(pid, 0);
    // Returns once the server process has ended.
    db->Admin(Format("SELECT pg_terminate_backend(%lld, 10000)", pid));
    db::Status first = version.Send({std::string("C")});
    db::Status second = number.Send({std::string("A")});
    if (first.ok()) first = version.Fetch(row);
    if (second.ok()) second = number.Fetch(row);
    EXPECT_EQ(first.code(), db::kConnectionLost) << first.message();
    EXPECT_EQ(second.code(), db::kConnectionLost) << second.message();
    if (inStream) {
      db::Status status;
      while ((status = stream.Fetch(row)).ok()) {
      }
      EXPECT_EQ(status.code(), db::kConnectionLost) << status.message();
    }
    c.Disconnect();
    EXPECT_FALSE(c.connected());
  }
}

TEST_P(ClientTest, DialectOfTheConnectedEngine) {
  Harness h(*db);
  EXPECT_EQ(h.ctx.db().dialect().engine(), testing::SqlEngine(GetParam()));
}

// The reference mode turns every fast path off, at once and after a
// reconnect.
TEST_P(ClientTest, ReferenceModeLastsThroughAReconnect) {
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  const auto fastPaths = [&c] {
    const db::Dialect& d = c.dialect();
    return d.BatchesLookups() || d.RewritesForPlanner() || d.JoinsLookups();
  };
  EXPECT_TRUE(fastPaths());
  c.SetReference(true);
  EXPECT_FALSE(fastPaths());
  ASSERT_EQ(h.session.dbReconnect(), 1) << h.AllMessages();
  EXPECT_TRUE(c.dialect().Reference());
  EXPECT_FALSE(fastPaths());
  EXPECT_EQ(c.dialect().engine(), testing::SqlEngine(GetParam()));
  c.SetReference(false);
  EXPECT_TRUE(fastPaths());
}

// The bare comparisons of a date column hold where the timestamps compare
// so, and so do the reference mode's: every value in both text forms at and
// around midnight, against every other one as the bound and against today.
TEST_P(ClientTest, BareDateComparisons) {
  struct Value {
    std::string sql;
    long seconds;  // from today's midnight
  };
  std::vector<Value> values;
  std::string rows;
  for (int offset : {-1, 0, 1}) {
    const testing::TestDay day = testing::Day(offset);
    const struct {
      const char* time;
      long seconds;
    } times[] = {
        {"", 0}, {"00:00:00", 0}, {"00:00:01", 1}, {"12:00:00", 43200}, {"23:59:59", 86399}};
    for (const auto& t : times) {
      values.push_back({*t.time ? testing::At(day, t.time) : day.sql, offset * 86400L + t.seconds});
      const int id = static_cast<int>(values.size()) - 1;
      rows += Format("INSERT INTO QVS133BAK (BAKDTM, BAKWTG) VALUES (%s, %d);\n",
                     values.back().sql.c_str(), id);
      rows += Format("INSERT INTO QVS133KAL (KALNUM, KALDTM) VALUES (%d, %s);\n", id,
                     values.back().sql.c_str());
    }
  }
  db->Exec("QVSYSTEM", rows);
  Harness h(*db);
  db::Connection& c = h.ctx.db();
  using Holds = bool (*)(long value, long bound);
  // The planner's bare comparisons, and the reference mode's comparisons of
  // Date() with the bound.
  for (bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "reference mode" : "planner's form");
    c.SetReference(reference);
    const db::Dialect& d = c.dialect();
    const struct {
      const char* name;
      std::string condition;
      bool today;  // the bound is today, not KALDTM
      Holds holds;
    } cases[] = {
        {"from", d.DateFrom("BAKDTM", "KALDTM"), false, [](long v, long b) { return v >= b; }},
        {"until", d.DateUntil("BAKDTM", "KALDTM"), false, [](long v, long b) { return v <= b; }},
        {"on", d.DateOn("BAKDTM", "KALDTM"), false, [](long v, long b) { return v == b; }},
        {"from today", d.DateFrom("BAKDTM", d.Today()), true,
         [](long v, long b) { return v >= b; }},
        {"until today", d.DateUntil("BAKDTM", d.Today()), true,
         [](long v, long b) { return v <= b; }},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(k.name);
      std::vector<std::string> expected;
      for (std::size_t v = 0; v < values.size(); ++v) {
        for (std::size_t b = 0; b < values.size(); ++b) {
          if (k.holds(values[v].seconds, k.today ? 0 : values[b].seconds)) {
            expected.push_back(Format("%zu %zu", v, b));
          }
        }
      }
      db::Query q;
      ASSERT_EQ(
          c.Prepare("select BAKWTG, KALNUM from QVSYSTEM.QVS133BAK, QVSYSTEM.QVS133KAL where " +
                        k.condition + " order by BAKWTG, KALNUM",
                    {db::Int(), db::Int()}, {}, db::Mode::kStream, q),
          db::kOk);
      ASSERT_EQ(q.Open(), db::kOk);
      std::vector<std::string> found;
      db::Row row;
      while (q.Fetch(row) == db::kOk)
        found.push_back(Format("%lld %lld", row[0].integer, row[1].integer));
      EXPECT_EQ(found, expected) << k.condition;
    }
  }
}

// Texts arrive whole and unchanged: multi-byte characters filling a
// declared width, blanks at the end, values past 255 characters, from a
// column and from an expression without declared width, one row or many.
TEST_P(ClientTest, TextsArriveWhole) {
  std::string utf8Umlauts, utf8Euros;
  for (int i = 0; i < 300; ++i) utf8Umlauts += "\xC3\xA4";   // ä
  for (int i = 0; i < 60; ++i) utf8Euros += "\xE2\x82\xAC";  // €
  db->Exec("QVSYSTEM", "INSERT INTO QVS1140TRM (TRMSPR, TRMNAM) VALUES (1, '" + utf8Umlauts +
                           "'), (2, ' '), (3, 'a  '), (4, '" + utf8Euros + "x'), (5, '');");
  const std::string expected[] = {std::string(300, '\xE4'), " ", "a  ",
                                  std::string(60, '\x80') + "x", ""};
  struct Case {
    const char* what;
    const char* column;
    std::size_t capacity;
    db::Mode mode;
  } cases[] = {
      {"column, one row", "TRMNAM", 0, db::Mode::kSmall},
      {"column cut by the layer", "TRMNAM", 255, db::Mode::kSmall},
      {"expression, one row", "TRMNAM || ''", 0, db::Mode::kSmall},
      {"column, stream", "TRMNAM", 0, db::Mode::kStream},
      {"expression, stream", "TRMNAM || ''", 0, db::Mode::kStream},
  };
  Harness h(*db);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    db::Query q;
    ASSERT_EQ(h.ctx.db().Prepare(std::string("select ") + k.column +
                                     " from QVSYSTEM.QVS1140TRM where TRMSPR = :b0",
                                 {db::Text(k.capacity)}, {0LL}, k.mode, q),
              db::kOk);
    for (long long n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      db::Row row;
      ASSERT_EQ(q.ReadOne({n}, row), db::kOk);
      std::string want = expected[n - 1];
      if (k.capacity > 0 && want.size() > k.capacity) want.resize(k.capacity);
      // SQLite and PostgreSQL keep '' apart from NULL.
      EXPECT_FALSE(row[0].null);
      EXPECT_EQ(row[0].text, want);
    }
  }
}

// Over ODBC the placeholders become "?" and ":integer" of a "::" cast would
// read as one: the layer refuses such a statement instead of running
// something else.
TEST_P(ClientTest, ColonCastRefusedOverOdbc) {
  if (GetParam() == EngineKind::kSqlite || GetParam() == EngineKind::kPostgres) {
    GTEST_SKIP() << "only the ODBC backend refuses '::'";
  }
  Harness h(*db);
  db::Query q;
  const db::Status status =
      h.ctx.db().Prepare("select LIZVER::integer from QVSYSTEM.QVS110LIZ where LIZPRD = ':x'",
                         {db::Int()}, {}, db::Mode::kSmall, q);
  EXPECT_EQ(status, db::kSyntaxError);
  EXPECT_NE(status.message().find("'::'"), std::string::npos) << status;
  // A "::" inside a literal is text, not a cast.
  EXPECT_EQ(h.ctx.db().Prepare("select LIZPRD from QVSYSTEM.QVS110LIZ where LIZPRD = 'a::b'",
                               {db::Text(5)}, {}, db::Mode::kSmall, q),
            db::kOk);
}

TEST_P(ClientTest, ProductVersion) {
  struct Case {
    const char* rows;
    double version;
  } cases[] = {
      {"('5821-004-1', '05.40')", 5.4}, {"('5821-004-1', '05.90'), ('5821-004-2', '05.41')", 5.9},
      {"('5821-004-1', '05.41')", 5.4}, {"('5821-004-1', '10.00')", 10},
      {"('5821-004-1', NULL)", 0},      {"('5821-005-1', '05.90')", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rows);
    db->Exec("QVSYSTEM",
             std::string("DELETE FROM QVS110LIZ; INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ") +
                 k.rows + ";");
    Harness h(*db);
    double version = -1;
    (void)h.session.SQLReadProductVersion("5821-004%", version);
    EXPECT_EQ(version, k.version);  // exact: the writers compare with 5.9 and 5.4
  }
}

TEST_P(ClientTest, StatementsPreparedBeforeAReconnectAreNotTouched) {
  Harness h(*db);
  db::Query q;
  ASSERT_EQ(h.ctx.db().Prepare("select LIZPRD from QVSYSTEM.QVS110LIZ", {db::Text(5)}, {},
                               db::Mode::kStream, q),
            db::kOk);
  ASSERT_EQ(q.Open(), db::kOk);
  EXPECT_EQ(h.session.dbReconnect(), 1);
  db::Row row;
  EXPECT_EQ(q.Fetch(row), db::kNotConnected);
  EXPECT_EQ(q.Open(), db::kNotConnected);
  EXPECT_EQ(h.ctx.db().currentSchema(), "QVSYSTEM");
  EXPECT_TRUE(h.Logged("1. Versuch zur Wiederherstellung der Datenbankverbindung!"));
  EXPECT_TRUE(h.Logged("Die Verbindung zur Datenbank wurde wiederhergestellt!"));
}

TEST_P(ClientTest, FailedReconnectsAndPasswordNeverLogged) {
  const std::string nowhere = "/nowhere1/at/all";
  std::string unreachable;
  switch (GetParam()) {
    case EngineKind::kSqlite:
      unreachable = "sqlite:" + nowhere;
      break;
    case EngineKind::kPostgres:
      unreachable = "postgresql:host=127.0.0.1 port=1 connect_timeout=2";
      break;
    case EngineKind::kOdbcSqlite:
      unreachable = "odbc:Driver=SQLite3;Database=" + nowhere + "/QVSYSTEM.db";
      break;
    case EngineKind::kOdbcPostgres:
      unreachable = "odbc:" + std::string(std::getenv("SSTKEZ_TEST_ODBC_PG")) + ";Port=1";
      break;
  }
  // What an unreachable service's message shows of it, where it shows any.
  const std::string shown = GetParam() == EngineKind::kSqlite     ? nowhere
                            : GetParam() == EngineKind::kPostgres ? "127.0.0.1"
                                                                  : "";
  struct Case {
    const char* name;
    std::string service, user, password;
    std::string secret;  // must appear in no message
    std::string kept;    // must stay as it is in some message ("" for none)
  } cases[] = {
      {"plain password", unreachable, "u", "Geheim99", "Geheim99", ""},
      // A password of one character, or equal to the user name, must not make
      // other text unreadable.
      {"one-character password", unreachable, "u", "1", "", shown},
      {"password equal to the user name", unreachable, "postgres", "postgres", "", ""},
      // A service without engine prefix (an Oracle service name, reached
      // through an ODBC driver that is not installed here) that carries a
      // password setting.
      {"service with password", "host=127.0.0.1 password=Sekret7 port=1", "u", "p", "Sekret7", ""},
  };
  testing::ScopedEnv driver(db::kOracleOdbcDriverSetting, "No Such Driver");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(*db);
    h.messages.clear();
    db::ConnectionSettings settings;
    settings.service = c.service;
    settings.user = c.user;
    settings.password = c.password;
    h.session.set_settings(settings);
    EXPECT_EQ(h.session.dbReconnect(), 0);
    EXPECT_EQ(h.pauser.pauses, std::vector<int>(5, 60000));
    int attempts = 0, failures = 0;
    bool kept = c.kept.empty();
    for (const std::string& m : h.messages) {
      if (!c.secret.empty()) {
        EXPECT_EQ(m.find(c.secret), std::string::npos) << m;
      }
      if (!c.kept.empty() && m.find(c.kept) != std::string::npos) kept = true;
      if (m.find("Versuch zur Wiederherstellung") != std::string::npos) ++attempts;
      if (m.rfind("Fehler dbConnect(dbReconnect)! RC: ", 0) == 0) ++failures;
    }
    EXPECT_TRUE(kept) << h.AllMessages();
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(failures, 5);
    EXPECT_TRUE(h.Logged(Format("Fehler dbConnect(dbReconnect)! RC: %ld Versuch-Nr.: 5",
                                db::kBadConnectSetting)) ||
                h.Logged(Format("Fehler dbConnect(dbReconnect)! RC: %ld Versuch-Nr.: 5",
                                db::kCannotConnect)))
        << h.AllMessages();
  }
}

// A connection ended from outside while a file is written: the run
// reconnects and the next attempt writes the whole file. Natively and
// through psqlODBC, whose loss arrives as 57P01 in the cursor's fetch.
TEST(ReconnectTest, ConnectionKilledWhileWriting) {
  std::vector<EngineKind> kinds;
  for (EngineKind kind : testing::TestEngines()) {
    if (testing::SqlEngine(kind) == db::Engine::kPostgresql) kinds.push_back(kind);
  }
  if (kinds.empty()) GTEST_SKIP() << "needs PostgreSQL";
  for (EngineKind kind : kinds) {
    SCOPED_TRACE(testing::EngineName(kind));
    auto db = testing::TestDatabase::Create(kind);
    db->Exec("QVSYSTEM",
             "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1) SELECT 'L', CAST(g AS VARCHAR), 'T' "
             "FROM generate_series(1, 2500) g;");
    Harness h(*db);
    const std::string path = h.Output("mnd.imp");
    bool killed = false;
    h.ctx.afterWrite = [&](int written) {
      if (!killed && written == 10) {
        killed = true;
        const long long pid = h.ctx.db().BackendId();
        EXPECT_GT(pid, 0);
        db->Admin(Format("SELECT pg_terminate_backend(%lld)", pid));
      }
    };
    static const FileType* const types[] = {&mnd::kFileType};
    const Dispatch dispatch{types, WriteFile, nullptr};
    std::ostringstream out;
    EXPECT_EQ(RunControl({path, "MND"}, h.ctx, h.pauser, dispatch, out), kExitOk)
        << h.AllMessages();
    EXPECT_TRUE(killed);
    EXPECT_EQ(Harness::ReadFile(path).size(), 2500u * 132u);
    EXPECT_TRUE(h.Logged(Format("Fehler in Fkt. SQLFetch112Mnd(). RC: %ld", db::kConnectionLost)))
        << h.AllMessages();
    EXPECT_TRUE(h.Logged("Die Verbindung zur Datenbank wurde wiederhergestellt!"));
    EXPECT_EQ(h.pauser.pauses, std::vector<int>{10000});
  }
}

// A connection ended from outside while the last batch of a cursor is
// written, so that only the tolerant per-row lookup meets the lost
// connection: it fails the file instead of leaving its field blank, and the
// retry writes every record whole. IDN's personnel numbers are longer than
// their field, so that each person is looked up alone by the cut number.
TEST(ReconnectTest, ConnectionKilledDuringATolerantLookup) {
  std::vector<EngineKind> kinds;
  for (EngineKind kind : testing::TestEngines()) {
    if (testing::SqlEngine(kind) == db::Engine::kPostgresql) kinds.push_back(kind);
  }
  if (kinds.empty()) GTEST_SKIP() << "needs PostgreSQL";
  struct Case {
    const FileType* type;
    const char* code;
    std::string system, tenant;  // rows for 1,500 records
    std::string failure;
    std::size_t field;  // position and text of the looked-up value in every record
    std::string value;
  } cases[] = {
      {&idstamm::kFileType, "IDN",
       "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
       "('L1','1','M001','1',0);"
       "INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWMND) SELECT 'A' || g, CAST(g AS "
       "VARCHAR) || '00000', {TODAY-1}, '1' FROM generate_series(1000, 2499) g;"
       "INSERT INTO QVS113AWV (AWVNUM) SELECT 'A' || g FROM generate_series(1000, 2499) g;",
       "INSERT INTO QVS300PNR (PNRNUM) SELECT CAST(g AS VARCHAR) || '00000' FROM "
       "generate_series(1000, 2499) g; INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO) SELECT "
       "CAST(g AS VARCHAR) || '0000', 1, {TODAY-1} FROM generate_series(1000, 2499) g;",
       Format("Fehler in Fkt. SQLReadBsvMap(). RC: %ld", db::kConnectionLost), 332, "1"},
      {&ftg::kFileType, "FTG",
       "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
       "('L1','1','M001','1',0);"
       "INSERT INTO QVS402ZKO (ZKONUM) VALUES ('A1');"
       "INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO) SELECT 'T' || g, 1, 'A1' FROM "
       "generate_series(10, 39) g;"
       // A language per terminal: each terminal's first row needs a lookup.
       "INSERT INTO QVS1140TRM (TRMNAM, TRMSPR) SELECT 'T' || g, g FROM generate_series(10, 39) g;",
       "INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES (7, 'Feiertag', 'F', 1);"
       "INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) SELECT 1, CAST({TODAY} AS DATE) + g, 7 "
       "FROM generate_series(0, 49) g;"
       "INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) SELECT '7#','TT2TXT',g,'Holiday' "
       "FROM generate_series(10, 39) g;",
       Format("Fehler in Fkt. SQLReadTranslation(). RC: %ld", db::kConnectionLost), 277, "Holiday"},
  };
  for (EngineKind kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(testing::EngineName(kind)) + " " + c.code);
      auto db = testing::TestDatabase::Create(kind);
      db->Exec("QVSYSTEM", c.system);
      db->CreateTenantSchema("M001");
      db->Exec("M001", c.tenant);
      Harness h(*db);
      const std::string path = h.Output("out.imp");
      bool killed = false;
      // Records 1,001 to 1,500 come from the cursor's last batch, read before.
      h.ctx.afterWrite = [&](int written) {
        if (!killed && written == 1100) {
          killed = true;
          db->Admin(Format("SELECT pg_terminate_backend(%lld, 10000)", h.ctx.db().BackendId()));
        }
      };
      const FileType* types[] = {c.type};
      const Dispatch dispatch{types, WriteFile, nullptr};
      std::ostringstream out;
      EXPECT_EQ(RunControl({path, c.code}, h.ctx, h.pauser, dispatch, out), kExitOk)
          << h.AllMessages();
      EXPECT_TRUE(killed);
      EXPECT_TRUE(h.LoggedWithEngineText(c.failure)) << h.AllMessages();
      EXPECT_TRUE(h.Logged("Die Verbindung zur Datenbank wurde wiederhergestellt!"));
      const std::string content = Harness::ReadFile(path);
      const std::size_t lineLength = RecordLength(c.type->layout) + 2;
      ASSERT_EQ(content.size(), 1500u * lineLength);
      std::size_t withValue = 0;
      for (std::size_t pos = 0; pos < content.size(); pos += lineLength) {
        if (content.compare(pos + c.field, c.value.size(), c.value) == 0) ++withValue;
      }
      EXPECT_EQ(withValue, 1500u);
    }
  }
}

SSTKEZ_ON_ALL_ENGINES(ClientTest);

}  // namespace
}  // namespace sstkez
