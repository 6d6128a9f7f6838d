#include <fstream>
#include <tuple>

#include "base/text.h"
#include "export/frame.h"
#include "support/engine_test.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// A small tenant-loop writer: one record per person of each tenant.
int WritePersons(ExportContext& ctx) {
  FileSpec spec;
  spec.path = ctx.outputPath;
  spec.openingLine = Format("Importdatei : %s fuellen...", spec.path.c_str());
  return RunTenantFile(ctx, spec, [&](OutputFile& out) {
    db::Query q;
    db::Status st = ctx.db().Prepare(
        "select PNRNUM, PNRNAM from " + ctx.current.schema + ".QVS300PNR order by PNRNUM",
        {db::Text(8), db::Text(20)}, {}, db::Mode::kStream, q);
    if (st == db::kOk) st = q.Open();
    if (st != db::kOk) {
      ctx.LogDb(Format("Fehler in Fkt. SQLOpenPnr(). RC: %ld", st.code()), st);
      return Outcome::kFailed;
    }
    db::Row row;
    while ((st = q.Fetch(row)) == db::kOk) {
      if (!out.WriteLine(FormatRecord({{ctx.current.number, 5}, {row[0].text, 8}}))) {
        return Outcome::kWriteFailed;
      }
    }
    if (st != db::kNoData) {
      ctx.LogDb(Format("Fehler in Fkt. SQLFetchPnr(). RC: %ld", st.code()), st);
      return Outcome::kFailed;
    }
    return Outcome::kDone;
  });
}

class FrameTest : public EngineTest {
 protected:
  void AddTenant(const std::string& number, const std::string& schema, int persons) {
    db->Exec("QVSYSTEM",
             "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDSCH, MNDSTO, MNDKON) VALUES "
             "('L" +
                 number + "','" + number + "','" + schema + "','1',0);");
    if (persons < 0) return;  // schema left missing
    db->CreateTenantSchema(schema);
    for (int i = 1; i <= persons; ++i) {
      db->Exec(schema,
               Format("INSERT INTO QVS300PNR (PNRNUM, PNRNAM) VALUES ('%d', 'P%d');", i, i));
    }
  }
};

TEST_P(FrameTest, TenantLoopCases) {
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, std::string, int>> tenants;  // number, schema, persons
    int result;
    std::string records;  // tenant numbers of the records, in order
  } cases[] = {
      {"no tenant", {}, kWriterOk, ""},
      {"two tenants", {{"1", "M001", 2}, {"2", "M002", 1}}, kWriterOk, "112"},
      {"second schema missing", {{"1", "M001", 2}, {"2", "M002", -1}}, kWriterDbError, "11"},
      {"invalid schema name",
       {{"1", "M001", 1}, {"2", "M1; DROP TABLE X", -1}},
       kWriterDbError,
       "1"},
      {"schema name too long",
       {{"1", "M001", 1}, {"2", "M23456789012345678901", -1}},
       kWriterDbError,
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = testing::TestDatabase::Create(GetParam());
    for (const auto& [number, schema, persons] : c.tenants) AddTenant(number, schema, persons);
    Harness h(*db);
    const std::string path = h.Output("out.imp");
    EXPECT_EQ(WritePersons(h.ctx), c.result) << h.AllMessages();
    std::string numbers;
    const std::string content = Harness::ReadFile(path);
    for (std::size_t pos = 0; pos + 16 <= content.size(); pos += 16) numbers += content[pos];
    EXPECT_EQ(numbers, c.records);
    EXPECT_TRUE(h.Logged(Format(
        c.result == kWriterOk ? "Import %s fertig." : "Import %s fehlgeschlagen.", path.c_str())))
        << h.AllMessages();
  }
}

TEST_P(FrameTest, InvalidSchemaNameNeverReachesSql) {
  AddTenant("1", "M1; DROP TABLE QVS112MND", -1);
  Harness h(*db);
  h.Output("out.imp");
  EXPECT_EQ(WritePersons(h.ctx), kWriterDbError);
  EXPECT_TRUE(
      h.Logged(Format("Fehler: Schemaname 'M1; DROP TABLE QVS112MND' von Mandant 1 "
                      "ungueltig ! RC: %ld",
                      db::kInvalidSchemaName)))
      << h.AllMessages();
  // The tenant table is still there.
  Harness again(*db);
  again.Output("again.imp");
  EXPECT_EQ(WritePersons(again.ctx), kWriterDbError);
  EXPECT_FALSE(
      again.Logged(Format("Fehler in Fkt. SQLOpenQvs112Mnd(). RC: %ld", db::kTableMissing)));
}

TEST_P(FrameTest, UpdateFileAppendsAcrossCallsAndFirstWriteFlag) {
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  const std::string path = UpdatePath(h.ctx, "test_upd.imp");
  std::ofstream(path) << "left from an earlier run\r\n";
  bool flag = true;
  auto call = [&](const std::string& value) {
    FileSpec spec;
    spec.path = path;
    spec.firstWrite = &flag;
    return RunFile(h.ctx, spec, [&](OutputFile& out) {
      return out.WriteLine(FormatRecord({{value, 3}})) ? Outcome::kDone : Outcome::kWriteFailed;
    });
  };
  EXPECT_EQ(call("a"), kWriterOk);
  EXPECT_FALSE(flag);
  EXPECT_EQ(call("b"), kWriterOk);
  EXPECT_EQ(Harness::ReadFile(path), "a  x\r\nb  x\r\n");

  // An update file that cannot be opened leaves the flag set.
  bool fresh = true;
  FileSpec spec;
  spec.path = h.out.path().string() + "/missing//x_upd.imp";
  spec.firstWrite = &fresh;
  EXPECT_EQ(RunFile(h.ctx, spec, [](OutputFile&) { return Outcome::kDone; }), kWriterOpenFailed);
  EXPECT_TRUE(fresh);
}

SSTKEZ_ON_ALL_ENGINES(FrameTest);

}  // namespace
}  // namespace sstkez
