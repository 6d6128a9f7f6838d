#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "export/lookup_connections.h"
#include "support/engine_test.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

class LookupConnectionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db->CreateTenantSchema("M001");
    db->Exec("M001",
             "INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST) VALUES ('1','K1'), ('2',NULL), "
             "('3','K3b'), ('3','K3a'), ('\xC3\x84','KU');");
    db->CreateTenantSchema("M002");
    db->Exec("M002", "INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST) VALUES ('1','M2');");
  }

  static constexpr const char* kSql = "select PstZuoKst  from PERSONALSTAMM where PstPnrNum=:b0";

  struct Expected {
    int statement;
    std::string key;
    long code;
    std::string value;  // "~" for NULL
  };
};

// Each answer is what the statement gives on the session's own connection:
// the one row, the first row, no row, several rows; in the schema the
// statement names; in the order of the requests, over three connections.
TEST_P(LookupConnectionsTest, AnswersInRequestOrder) {
  Harness h(*db);
  auto ahead = LookupConnections::Open(h.session, 3);
  ASSERT_NE(ahead, nullptr);
  const int one =
      ahead->Add("M001", kSql, {db::Text(30)}, {std::string()}, db::Mode::kSmall, LookupRead::kOne);
  const int first = ahead->Add("M001", std::string(kSql) + " order by PstZuoKst", {db::Text(30)},
                               {std::string()}, db::Mode::kSmall, LookupRead::kFirst);
  const int other = ahead->Add("M002", kSql, {db::Text(30)}, {std::string()}, db::Mode::kTolerant,
                               LookupRead::kOne);
  const std::vector<Expected> expected = {
      {one, "1", db::kOk, "K1"},     {one, "2", db::kOk, "~"},     {one, "3", db::kTooManyRows, ""},
      {one, "4", db::kNoData, ""},   {one, "\xC4", db::kOk, "KU"}, {first, "3", db::kOk, "K3a"},
      {first, "4", db::kNoData, ""}, {other, "1", db::kOk, "M2"},  {other, "3", db::kNoData, ""},
      {one, "1", db::kOk, "K1"},
  };
  // Many more requests than connections: the expected ones again and again.
  std::vector<LookupRequest> requests;
  for (int round = 0; round < 20; ++round) {
    for (const Expected& e : expected) requests.push_back({e.statement, {e.key}});
  }
  ahead->Send(requests);
  ahead->Receive();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Expected& e = expected[i % expected.size()];
    SCOPED_TRACE("request " + std::to_string(i) + ", key '" + e.key + "'");
    const LookupAnswer* answer = ahead->Answer(i, e.statement, {e.key});
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->status.code(), e.code) << answer->status.message();
    if (e.code == db::kOk) {
      ASSERT_EQ(answer->row.size(), 1u);
      EXPECT_EQ(answer->row[0].null ? "~" : answer->row[0].text, e.value);
    }
  }
  // Another statement or other values than the request's: no answer, the
  // caller's own statement must run.
  EXPECT_EQ(ahead->Answer(0, first, {std::string("1")}), nullptr);
  EXPECT_EQ(ahead->Answer(0, one, {std::string("2")}), nullptr);
  EXPECT_EQ(ahead->Answer(requests.size(), one, {std::string("1")}), nullptr);

  // Until Receive, the answers received before stand.
  ahead->Send({{one, {std::string("2")}}});
  ASSERT_NE(ahead->Answer(0, one, {std::string("1")}), nullptr);
  ahead->Receive();
  EXPECT_EQ(ahead->Answer(0, one, {std::string("1")}), nullptr);
  const LookupAnswer* answer = ahead->Answer(0, one, {std::string("2")});
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->status.code(), db::kOk);

  // A writer call that ends forgets its answers; the next one adds its
  // statements again and gets the numbers they have. Another schema,
  // capacity or way of reading is another statement.
  ahead->Forget();
  EXPECT_EQ(ahead->Answer(0, one, {std::string("2")}), nullptr);
  struct Again {
    const char* schema;
    std::size_t capacity;
    db::Mode mode;
    LookupRead read;
    int same;  // the number it must get, or -1: a new one
  };
  for (const Again& a : {Again{"M001", 30, db::Mode::kSmall, LookupRead::kOne, one},
                         Again{"M002", 30, db::Mode::kTolerant, LookupRead::kOne, other},
                         Again{"M002", 30, db::Mode::kSmall, LookupRead::kOne, -1},
                         Again{"M001", 20, db::Mode::kSmall, LookupRead::kOne, -1},
                         Again{"M001", 30, db::Mode::kSmall, LookupRead::kFirst, -1}}) {
    SCOPED_TRACE(std::string(a.schema) + " " + std::to_string(a.capacity));
    const int added =
        ahead->Add(a.schema, kSql, {db::Text(a.capacity)}, {std::string()}, a.mode, a.read);
    if (a.same >= 0) {
      EXPECT_EQ(added, a.same);
    } else {
      EXPECT_NE(added, one);
      EXPECT_NE(added, first);
      EXPECT_NE(added, other);
    }
  }
  // Forgotten while under way: the answers are dropped all the same.
  ahead->Send({{one, {std::string("1")}}});
  ahead->Forget();
  ahead->Receive();
  EXPECT_EQ(ahead->Answer(0, one, {std::string("1")}), nullptr);
}

// A statement the engine refuses answers with the engine's error, every
// time it is asked; the other statements go on answering.
TEST_P(LookupConnectionsTest, RefusedStatementAnswersWithItsError) {
  Harness h(*db);
  auto ahead = LookupConnections::Open(h.session, 2);
  ASSERT_NE(ahead, nullptr);
  const int bad =
      ahead->Add("M001", "select NO_SUCH_COLUMN  from PERSONALSTAMM where PstPnrNum=:b0",
                 {db::Text(30)}, {std::string()}, db::Mode::kSmall, LookupRead::kOne);
  const int good =
      ahead->Add("M001", kSql, {db::Text(30)}, {std::string()}, db::Mode::kSmall, LookupRead::kOne);
  std::vector<LookupRequest> requests;
  for (int i = 0; i < 6; ++i) {
    requests.push_back({bad, {std::string("1")}});
    requests.push_back({good, {std::string("1")}});
  }
  ahead->Send(requests);
  ahead->Receive();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const LookupAnswer* answer = ahead->Answer(i, requests[i].statement, requests[i].binds);
    ASSERT_NE(answer, nullptr);
    if (requests[i].statement == bad) {
      EXPECT_FALSE(answer->status.ok());
      EXPECT_FALSE(answer->status.IsConnectionLoss()) << answer->status.message();
    } else {
      EXPECT_EQ(answer->status.code(), db::kOk) << answer->status.message();
      EXPECT_EQ(answer->row[0].text, "K1");
    }
  }
}

// A lookup connection the server ends answers with a lost connection, which
// the file then reports as the session's own would.
TEST_P(LookupConnectionsTest, LostConnectionAnswersAsSuch) {
  if (testing::SqlEngine(GetParam()) != db::Engine::kPostgresql) {
    GTEST_SKIP() << "a server that ends connections";
  }
  Harness h(*db);
  auto ahead = LookupConnections::Open(h.session, 2);
  ASSERT_NE(ahead, nullptr);
  const int one =
      ahead->Add("M001", kSql, {db::Text(30)}, {std::string()}, db::Mode::kSmall, LookupRead::kOne);
  // Every connection but the session's and the administrator's.
  db->Admin(
      Format("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE pid <> %lld AND "
             "pid <> pg_backend_pid() AND backend_type = 'client backend' AND datname = "
             "current_database()",
             h.ctx.db().BackendId()));
  const std::vector<LookupRequest> requests(4, {one, {std::string("1")}});
  ahead->Send(requests);
  ahead->Receive();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const LookupAnswer* answer = ahead->Answer(i, one, {std::string("1")});
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->status.IsConnectionLoss()) << answer->status.message();
  }
}

// Fewer than two connections, or one that cannot be opened: none, so that
// the rows' own statements run on the session's connection.
TEST_P(LookupConnectionsTest, NoneBelowTwoOrWhenOneCannotBeOpened) {
  Harness h(*db);
  EXPECT_EQ(LookupConnections::Open(h.session, 1), nullptr);
  EXPECT_EQ(LookupConnections::Open(h.session, 0), nullptr);
  db::ConnectionSettings unreachable = h.session.settings();
  unreachable.service = "sqlite:/nonexistent/folder";
  h.session.set_settings(unreachable);
  EXPECT_EQ(LookupConnections::Open(h.session, 3), nullptr);
}

SSTKEZ_ON_ALL_ENGINES(LookupConnectionsTest);

}  // namespace
}  // namespace sstkez
