#include <filesystem>
#include <fstream>
#include <tuple>

#include "base/text.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// A small tenant-loop file type: one record per person of each tenant, and
// an update file of the product rows named by the selection.
enum Field { kTenant, kPerson };
constexpr FieldSpec kLayout[] = {{"tenant", 5}, {"person", 8}};
constexpr ColumnSpec kColumns[] = {TextColumn(kPerson)};
constexpr Bind kSelectiveBinds[] = {Bind::kSelection};

std::string PersonsSql(const db::Dialect&, const std::string& schema, bool selective) {
  if (selective) return "select LIZPRD from QVSYSTEM.QVS110LIZ where LIZPRD=:b0";
  return "select PNRNUM from " + schema + ".QVS300PNR order by PNRNUM";
}

constexpr UpdateFile kUpdate = {
    .fileName = "test_upd.imp",
    .writer = "Fill_Test_Upd",
    .openingFormat = "Importdatei: %s fuellen: Wert: %s",
    .openFailure = "Fehler in Fkt. SQLOpenPnr_Sel(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchPnr_Sel(). RC: %ld",
};

const FileType kPersons = {
    .code = "PNR",
    .usage = "PNR  f. Personen",
    .writer = "Fill_Pnr",
    .tenantLoop = true,
    .openFailure = "Fehler in Fkt. SQLOpenPnr(). RC: %ld",
    .fetchFailure = "Fehler in Fkt. SQLFetchPnr(). RC: %ld",
    .layout = kLayout,
    .cursor = {.sql = PersonsSql, .columns = kColumns, .selectiveBinds = kSelectiveBinds},
    .tenantField = kTenant,
    .update = &kUpdate,
};

class FrameTest : public EngineTest {
 protected:
  void AddTenant(const std::string& number, const std::string& schema, int persons) {
    testing::AddTenant(*db, "L" + number, number, schema, "1", 0, persons >= 0);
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
    Result result;
    std::string records;  // tenant numbers of the records, in order, of a complete file
  } cases[] = {
      {"no tenant", {}, Result::kDone, ""},
      {"two tenants", {{"1", "M001", 2}, {"2", "M002", 1}}, Result::kDone, "112"},
      {"second schema missing", {{"1", "M001", 2}, {"2", "M002", -1}}, Result::kDbFailed, ""},
      {"invalid schema name",
       {{"1", "M001", 1}, {"2", "M1; DROP TABLE X", -1}},
       Result::kDbFailed,
       ""},
      {"schema name too long",
       {{"1", "M001", 1}, {"2", "M23456789012345678901", -1}},
       Result::kDbFailed,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = testing::TestDatabase::Create(GetParam());
    for (const auto& [number, schema, persons] : c.tenants) AddTenant(number, schema, persons);
    Harness h(*db);
    const std::string path = h.Output("out.imp");
    std::ofstream(path, std::ios::binary) << "previous\r\n";
    EXPECT_EQ(WriteFile(h.ctx, kPersons), c.result) << h.AllMessages();
    const std::string content = Harness::ReadFile(path);
    if (c.result == Result::kDone) {
      std::string numbers;
      for (std::size_t pos = 0; pos + 16 <= content.size(); pos += 16) numbers += content[pos];
      EXPECT_EQ(numbers, c.records);
    } else {
      // A failed file is not put in place: the previous one stays.
      EXPECT_EQ(content, "previous\r\n");
    }
    EXPECT_FALSE(std::filesystem::exists(TemporaryPath(path)));
    EXPECT_EQ(h.messages.back(),
              Format(c.result == Result::kDone ? "Import %s fertig." : "Import %s fehlgeschlagen.",
                     path.c_str()))
        << h.AllMessages();
  }
}

// A handler that asks for batches of three rows and notes each hook, for
// the frame's batch order; it fails where the case says.
struct BatchScript {
  bool sends = false;
  std::string failBatch;  // OnBatch fails on the batch of these persons
  std::string failRow;    // OnRow fails on this person
  std::string events;
};
BatchScript* script = nullptr;

class ScriptedBatches : public RowHandler {
 public:
  std::size_t BatchRows(ExportContext&) override { return 3; }
  bool SendsBatches(ExportContext&) override { return script->sends; }
  Result OnBatch(ExportContext&, std::span<const db::Row> rows) override {
    std::string persons;
    for (const db::Row& row : rows) persons += row[0].text;
    script->events += " B" + persons;
    return persons == script->failBatch ? Result::kDbFailed : Result::kDone;
  }
  void ReceiveBatch(ExportContext&) override { script->events += " R"; }
  Result OnRow(ExportContext&, const db::Row& row, Record& record, OutputFile& out) override {
    script->events += " r" + row[0].text;
    if (row[0].text == script->failRow) return Result::kDbFailed;
    return out.Write(record);
  }
};

std::unique_ptr<RowHandler> MakeScripted(ExportContext&, const std::string*) {
  return std::make_unique<ScriptedBatches>();
}

// Batches whose lookups are sent: each batch's rows are written after the
// next batch went to OnBatch and after their own ReceiveBatch; the file is
// the same as with lookups made at once, also when a hook fails.
TEST_P(FrameTest, BatchOrder) {
  FileType type = kPersons;
  type.handler = MakeScripted;
  struct Case {
    const char* name;
    int persons;
    std::string failBatch, failRow;
    Result result;
    std::string written;
    std::string events, sentEvents;
  } cases[] = {
      {"three batches", 7, "", "", Result::kDone, "1234567", " B123 r1 r2 r3 B456 r4 r5 r6 B7 r7",
       " B123 R B456 r1 r2 r3 R B7 r4 r5 r6 R r7"},
      {"full batches", 6, "", "", Result::kDone, "123456", " B123 r1 r2 r3 B456 r4 r5 r6",
       " B123 R B456 r1 r2 r3 R r4 r5 r6"},
      {"second batch fails", 7, "456", "", Result::kDbFailed, "123", " B123 r1 r2 r3 B456",
       " B123 R B456 r1 r2 r3"},
      {"a row fails", 7, "", "5", Result::kDbFailed, "1234", " B123 r1 r2 r3 B456 r4 r5",
       " B123 R B456 r1 r2 r3 R B7 r4 r5"},
  };
  for (const Case& c : cases) {
    for (bool sends : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (sends ? ", sent" : ""));
      db = testing::TestDatabase::Create(GetParam());
      AddTenant("1", "M001", c.persons);
      BatchScript run{sends, c.failBatch, c.failRow, ""};
      script = &run;
      Harness h(*db);
      const std::string path = h.Output("out.imp");
      int written = 0;
      h.ctx.afterWrite = [&](int count) { written = count; };
      EXPECT_EQ(WriteFile(h.ctx, type), c.result) << h.AllMessages();
      script = nullptr;
      EXPECT_EQ(run.events, sends ? c.sentEvents : c.events);
      EXPECT_EQ(written, static_cast<int>(c.written.size()));
      // A failed file is not put in place.
      std::string persons;
      const std::string content = Harness::ReadFile(path);
      for (std::size_t pos = 0; pos + 16 <= content.size(); pos += 16) persons += content[pos + 5];
      EXPECT_EQ(persons, c.result == Result::kDone ? c.written : "");
    }
  }
}

// A handler that joins the persons' names into the cursor and writes them
// in place of the numbers; with `fails` its statement names a missing table.
struct JoinScript {
  bool fails = false;
  std::string events;
};
JoinScript* joinScript = nullptr;

class JoinedNames : public RowHandler {
 public:
  bool JoinLookups(ExportContext& ctx, std::string& sql,
                   std::vector<db::Column>& columns) override {
    joinScript->events += " J";
    sql = "select PNRNUM, PNRNAM from " + ctx.current.schema +
          (joinScript->fails ? ".NO_SUCH_TABLE" : ".QVS300PNR") + " order by PNRNUM";
    columns.push_back(db::Text(0));
    return joined_ = true;
  }
  void UnjoinLookups(ExportContext&) override {
    joinScript->events += " U";
    joined_ = false;
  }
  Result OnRow(ExportContext&, const db::Row& row, Record& record, OutputFile& out) override {
    if (row.size() != (joined_ ? 2u : 1u)) return Result::kDbFailed;
    if (joined_) record[kPerson] = row[1].text;
    return out.Write(record);
  }

 private:
  bool joined_ = false;
};

// A joined cursor is asked for per tenant; one that cannot be opened gives
// way to the plain cursor without a failure.
TEST_P(FrameTest, JoinedCursorOrThePlainOne) {
  FileType type = kPersons;
  type.handler = [](ExportContext&, const std::string*) -> std::unique_ptr<RowHandler> {
    return std::make_unique<JoinedNames>();
  };
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "joined statement fails" : "joined");
    db = testing::TestDatabase::Create(GetParam());
    AddTenant("1", "M001", 2);
    AddTenant("2", "M002", 1);
    JoinScript run{fails, ""};
    joinScript = &run;
    Harness h(*db);
    const std::string path = h.Output("out.imp");
    EXPECT_EQ(WriteFile(h.ctx, type), Result::kDone) << h.AllMessages();
    joinScript = nullptr;
    EXPECT_EQ(run.events, fails ? " J U J U" : " J J");
    EXPECT_EQ(Harness::ReadFile(path),
              fails ? "1    1       x\r\n1    2       x\r\n2    1       x\r\n"
                    : "1    P1      x\r\n1    P2      x\r\n2    P1      x\r\n");
    EXPECT_EQ(h.AllMessages().find("SQLOpenPnr"), std::string::npos) << h.AllMessages();
  }
}

// A tenant schema that cannot be made current (missing, or its SQLite file
// missing) is logged where the switch fails, with the engine's reason.
TEST_P(FrameTest, FailedSchemaSwitchIsLogged) {
  AddTenant("1", "M001", -1);
  Harness h(*db);
  h.Output("out.imp");
  EXPECT_EQ(WriteFile(h.ctx, kPersons), Result::kDbFailed);
  EXPECT_TRUE(h.LoggedWithEngineText(
      Format("Fehler in Fkt. dbSetSchema(). RC: %ld", db::kInvalidSchemaName)))
      << h.AllMessages();
}

TEST_P(FrameTest, InvalidSchemaNameNeverReachesSql) {
  AddTenant("1", "M1; DROP TABLE QVS112MND", -1);
  Harness h(*db);
  h.Output("out.imp");
  EXPECT_EQ(WriteFile(h.ctx, kPersons), Result::kDbFailed);
  EXPECT_TRUE(
      h.Logged(Format("Fehler: Schemaname 'M1; DROP TABLE QVS112MND' von Mandant 1 "
                      "ungueltig ! RC: %ld",
                      db::kInvalidSchemaName)))
      << h.AllMessages();
  // The tenant table is still there.
  Harness again(*db);
  again.Output("again.imp");
  EXPECT_EQ(WriteFile(again.ctx, kPersons), Result::kDbFailed);
  EXPECT_FALSE(
      again.Logged(Format("Fehler in Fkt. SQLOpenQvs112Mnd(). RC: %ld", db::kTableMissing)));
}

TEST_P(FrameTest, UpdateFileAppendsAcrossCallsAndFirstWriteFlag) {
  db->Exec("QVSYSTEM", "INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('a', '1'), ('b', '2');");
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  const std::string path = UpdatePath(h.ctx, "test_upd.imp");
  std::ofstream(path) << "left from an earlier run\r\n";
  EXPECT_TRUE(h.ctx.firstWrite.IsSet("test_upd.imp"));
  EXPECT_EQ(testing::WriteUpdate(h.ctx, kPersons, "a"), Result::kDone);
  EXPECT_FALSE(h.ctx.firstWrite.IsSet("test_upd.imp"));
  EXPECT_EQ(testing::WriteUpdate(h.ctx, kPersons, "b"), Result::kDone);
  EXPECT_EQ(Harness::ReadFile(path), "     a       x\r\n     b       x\r\n");
  EXPECT_EQ(h.messages.front(), "Importdatei: " + path + " fuellen: Wert: a");

  // An update file that cannot be opened leaves its flag set.
  h.ctx.outputPath = (h.out.path() / "missing").string();
  Harness other(*db);
  other.ctx.outputPath = (other.out.path() / "missing").string();
  EXPECT_EQ(testing::WriteUpdate(other.ctx, kPersons, "a"), Result::kFileFailed);
  EXPECT_TRUE(other.ctx.firstWrite.IsSet("test_upd.imp"));
  EXPECT_EQ(other.messages,
            (std::vector<std::string>{
                "Oeffnen der Datei " + UpdatePath(other.ctx, "test_upd.imp") + " fehlgeschlagen",
                "Systemmeldung: " + TemporaryPath(UpdatePath(other.ctx, "test_upd.imp")) +
                    ": No such file or directory"}));
}

// While a full file is written its path holds the previous file, whole; the
// new one takes its place in one step at the end. A temporary file left by a
// killed run is taken over by the next run of the same output.
TEST_P(FrameTest, FullFileReplacedInOneStep) {
  AddTenant("1", "M001", 3);
  Harness h(*db);
  const std::string path = h.Output("out.imp");
  std::ofstream(path, std::ios::binary) << "previous file\r\n";
  std::ofstream(TemporaryPath(path), std::ios::binary) << "left by a killed run";
  std::vector<std::string> seen;
  h.ctx.afterWrite = [&](int) {
    seen.push_back(Harness::ReadFile(path));
    EXPECT_TRUE(std::filesystem::exists(TemporaryPath(path)));
  };
  EXPECT_EQ(WriteFile(h.ctx, kPersons), Result::kDone);
  EXPECT_EQ(seen, std::vector<std::string>(3, "previous file\r\n"));
  EXPECT_EQ(Harness::ReadFile(path), "1    1       x\r\n1    2       x\r\n1    3       x\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPath(path)));
}

// A folder planted at the temporary file's name fails the file, names the
// path that failed, and leaves the previous file.
TEST_P(FrameTest, TemporaryFileThatIsAFolder) {
  AddTenant("1", "M001", 1);
  Harness h(*db);
  const std::string path = h.Output("out.imp");
  std::ofstream(path, std::ios::binary) << "previous\r\n";
  std::filesystem::create_directory(TemporaryPath(path));
  EXPECT_EQ(WriteFile(h.ctx, kPersons), Result::kFileFailed);
  EXPECT_EQ(h.messages.back(), "Systemmeldung: " + TemporaryPath(path) + ": Is a directory");
  EXPECT_EQ(Harness::ReadFile(path), "previous\r\n");
}

// Update files change when they are published: until then a reader sees the
// previous run's file.
TEST_P(FrameTest, UpdateFileChangesWhenPublished) {
  db->Exec("QVSYSTEM", "INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('a', '1');");
  Harness h(*db);
  h.ctx.outputPath = h.out.path().string();
  const std::string path = UpdatePath(h.ctx, "test_upd.imp");
  std::ofstream(path, std::ios::binary) << "previous run\r\n";
  EXPECT_EQ(WriteUpdateFile(h.ctx, kPersons, "a"), Result::kDone);
  EXPECT_EQ(WriteUpdateFile(h.ctx, kPersons, "a"), Result::kDone);
  EXPECT_EQ(Harness::ReadFile(path), "previous run\r\n");
  EXPECT_TRUE(PublishUpdateFiles(h.ctx));
  EXPECT_EQ(Harness::ReadFile(path), "     a       x\r\n     a       x\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPath(path)));
  // A later call of the same process goes on from the published file.
  EXPECT_EQ(WriteUpdateFile(h.ctx, kPersons, "a"), Result::kDone);
  EXPECT_TRUE(PublishUpdateFiles(h.ctx));
  EXPECT_EQ(Harness::ReadFile(path), "     a       x\r\n     a       x\r\n     a       x\r\n");
}

SSTKEZ_ON_ALL_ENGINES(FrameTest);

}  // namespace
}  // namespace sstkez
