#include <string>
#include <vector>

#include "export/batch_lookup.h"
#include "support/engine_test.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

class BatchLookupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db->CreateTenantSchema("M001");
    db->Exec("M001",
             "INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST) VALUES ('1','K1'), ('2',NULL), "
             "('3','K3a'), ('3','K3b'), ('', 'KE'), ('a\"b','KQ'), ('c\\d','KB'), "
             "('e,f','KC'), ('{g}','KG'), (' h ','KH'), ('NULL','KN'), ('\xC3\x84','KU');");
  }

  static std::string Sql(const db::Dialect& dialect, const std::string& table) {
    return "select PstPnrNum ,PstZuoKst  from " + table + " where " +
           dialect.KeyList("PstPnrNum", kBatchKeys);
  }

  struct Expected {
    std::string key;
    BatchLookup::Answer answer;
    std::string value;  // kRow: the value ("~" for NULL)
  };

  static void Check(const BatchLookup& batch, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
      SCOPED_TRACE("key '" + e.key + "'");
      db::Row row;
      const BatchLookup::Answer answer = batch.Find(e.key, row);
      EXPECT_EQ(answer, e.answer);
      if (answer == BatchLookup::Answer::kRow && e.answer == BatchLookup::Answer::kRow) {
        ASSERT_EQ(row.size(), 1u);  // the key column is not part of the answer
        EXPECT_EQ(row[0].null ? "~" : row[0].text, e.value);
      }
    }
  }
};

using Answer = BatchLookup::Answer;

TEST_P(BatchLookupTest, AnswersPerKey) {
  Harness h(*db);
  ASSERT_TRUE(h.ctx.session.dbSetSchema("M001").ok());
  BatchLookup batch;
  batch.Prepare(h.ctx.db(), Sql(h.ctx.db().dialect(), "PERSONALSTAMM"),
                {db::Text(0), db::Text(30)});
  // Before any run nothing is known.
  Check(batch, {{"1", Answer::kUnknown, ""}});

  // One row, a NULL value, several rows (left to the row's own statement),
  // no row, the empty key, a key given twice, keys with the characters an
  // array of keys must quote, a Windows-1252 key; a short batch repeats its
  // last key in the unused places.
  const std::vector<std::string> keys = {"1",    "2",   "3",   "4",   "",     "1",    "a\"b",
                                         "c\\d", "e,f", "{g}", " h ", "NULL", "\xC4", "e"};
  batch.Run(keys);
  Check(batch, {{"1", Answer::kRow, "K1"},
                {"2", Answer::kRow, "~"},
                {"3", Answer::kUnknown, ""},
                {"4", Answer::kNoRow, ""},
                {"", Answer::kRow, "KE"},
                {"a\"b", Answer::kRow, "KQ"},
                {"c\\d", Answer::kRow, "KB"},
                {"e,f", Answer::kRow, "KC"},
                {"{g}", Answer::kRow, "KG"},
                {" h ", Answer::kRow, "KH"},
                {"NULL", Answer::kRow, "KN"},
                {"\xC4", Answer::kRow, "KU"},
                {"e", Answer::kNoRow, ""},
                // Not asked for in this batch.
                {"5", Answer::kUnknown, ""}});

  // Sent keys are answered once received; until then the answers of the
  // batch before stand, also for keys asked out of order.
  batch.Send(std::vector<std::string>{"4", "1"});
  Check(batch, {{"4", Answer::kNoRow, ""}, {"2", Answer::kRow, "~"}, {"1", Answer::kRow, "K1"}});
  batch.Receive();
  Check(batch, {{"4", Answer::kNoRow, ""}, {"1", Answer::kRow, "K1"}, {"2", Answer::kUnknown, ""}});

  // A full batch; each run replaces the answers of the one before.
  std::vector<std::string> full;
  for (std::size_t i = 0; i < kBatchKeys; ++i) full.push_back(std::to_string(1000 + i));
  full.back() = "1";
  batch.Run(full);
  Check(batch,
        {{"1", Answer::kRow, "K1"}, {"1000", Answer::kNoRow, ""}, {"2", Answer::kUnknown, ""}});

  // More keys than a batch holds: nothing is answered.
  full.push_back("2");
  batch.Run(full);
  Check(batch, {{"1", Answer::kUnknown, ""}});
}

TEST_P(BatchLookupTest, FailuresLeaveEveryKeyToItsOwnStatement) {
  Harness h(*db);
  ASSERT_TRUE(h.ctx.session.dbSetSchema("M001").ok());
  const std::vector<std::string> keys = {"1", "4"};
  struct Case {
    const char* name;
    std::string sql;
    std::vector<db::Column> columns;
  } cases[] = {
      {"statement cannot be prepared",
       Sql(h.ctx.db().dialect(), "NO_SUCH_TABLE"),
       {db::Text(0), db::Text(30)}},
      // The engine returns a key that was not asked for.
      {"foreign key",
       "select PstPnrNum || 'x' ,PstZuoKst  from PERSONALSTAMM where " +
           h.ctx.db().dialect().KeyList("PstPnrNum", kBatchKeys),
       {db::Text(0), db::Text(30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchLookup batch;
    batch.Prepare(h.ctx.db(), c.sql, c.columns);
    batch.Run(keys);
    Check(batch, {{"1", Answer::kUnknown, ""}, {"4", Answer::kUnknown, ""}});
  }
  // The connection stays usable after the failures.
  BatchLookup batch;
  batch.Prepare(h.ctx.db(), Sql(h.ctx.db().dialect(), "PERSONALSTAMM"),
                {db::Text(0), db::Text(30)});
  batch.Run(keys);
  Check(batch, {{"1", Answer::kRow, "K1"}, {"4", Answer::kNoRow, ""}});
}

SSTKEZ_ON_ALL_ENGINES(BatchLookupTest);

}  // namespace
}  // namespace sstkez
