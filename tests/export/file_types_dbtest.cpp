// What every file type and update file shares, as one table over the file
// types: the first and last log lines, whole records of the layout's length,
// an output file that cannot be opened, a write that fails at every record,
// and the same bytes on every engine.
#include <filesystem>
#include <fstream>
#include <map>

#include "base/text.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "files/balance/saldo.h"
#include "files/file_types.h"
#include "files/master/kst.h"
#include "files/master/mnd.h"
#include "files/terminal/selective.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;

// The selection an update writer gets in the fixture, and the tenant it
// belongs to.
const char* SelectionOf(const FileType& type) {
  const std::string code = type.code;
  return code == "IDN" || code == "BKL" ? "A1001" : "A1";
}

// One writer call: the full file, or the update file of the fixture's
// selection (tenant 1 current).
struct Call {
  const FileType* type;
  bool update;

  std::string Name() const { return std::string(type->code) + (update ? " update" : " full"); }

  // Sets the output path and returns the path of the written file.
  std::string Prepare(Harness& h) const {
    h.ctx.productVersion = 5.9;
    h.ctx.workDir = h.out.path();
    if (!update) return h.Output(std::string(type->code) + ".imp");
    h.ctx.outputPath = h.out.path().string();
    EXPECT_TRUE(SwitchTenant(h.ctx, {"L0001", "1", "M001", "1000"}));
    return UpdatePath(h.ctx, type->update->fileName);
  }

  Result Run(Harness& h) const {
    return update ? testing::WriteUpdate(h.ctx, *type, SelectionOf(*type))
                  : WriteFile(h.ctx, *type);
  }
};

std::vector<Call> Calls() {
  std::vector<Call> calls;
  for (const FileType* type : FileTypes()) {
    calls.push_back({type, false});
    if (type->update != nullptr) calls.push_back({type, true});
  }
  return calls;
}

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class FileTypesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing::LoadAllTypesFixture(*db);
  }
};

TEST_P(FileTypesTest, RecordsAndLogLines) {
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.Name());
    Harness h(*db);
    const std::string path = call.Prepare(h);
    ASSERT_EQ(call.Run(h), Result::kDone) << h.AllMessages();
    const std::string content = Harness::ReadFile(path);
    ASSERT_EQ(content.substr(content.size() - 2), "\r\n");
    const std::vector<std::string> lines = Lines(content);
    // Full files have at least two records, so that a fault can hit the middle.
    EXPECT_GE(lines.size(), call.update ? 1u : 2u);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.size(), RecordLength(call.type->layout)) << line;
      EXPECT_EQ(line.back(), 'x');
    }
    const std::string opening = call.update ? Format(call.type->update->openingFormat, path.c_str(),
                                                     SelectionOf(*call.type))
                                            : Format(call.type->openingFormat, path.c_str());
    if (!call.update || !call.type->update->openingOnlyInDebug) {
      EXPECT_EQ(h.messages.front(), opening);
    } else {
      EXPECT_NE(h.messages.front(), opening);
    }
    EXPECT_EQ(h.messages.back(), "Import " + path + " fertig.");
  }
}

TEST_P(FileTypesTest, OutputThatCannotBeOpened) {
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.Name());
    Harness h(*db);
    call.Prepare(h);
    h.ctx.outputPath = (h.out.path() / "missing" / "out.imp").string();
    const std::string path =
        call.update ? UpdatePath(h.ctx, call.type->update->fileName) : h.ctx.outputPath;
    EXPECT_EQ(call.Run(h), Result::kFileFailed);
    const char* format =
        call.update ? call.type->update->openFailFormat : call.type->openFailFormat;
    // The reason follows the stated message, with the path that failed.
    EXPECT_EQ(h.messages, (std::vector<std::string>{Format(format, path.c_str()),
                                                    "Systemmeldung: " + TemporaryPath(path) +
                                                        ": No such file or directory"}));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// A write that fails at the n-th record, for every n: the writer reports the
// file as failed and names it; a full file keeps the previous one in place,
// an update file its records before the failure whole.
TEST_P(FileTypesTest, WriteFaultAtEveryRecord) {
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.Name());
    std::vector<std::string> all;
    {
      Harness h(*db);
      const std::string path = call.Prepare(h);
      ASSERT_EQ(call.Run(h), Result::kDone);
      all = Lines(Harness::ReadFile(path));
    }
    for (std::size_t n = 0; n < all.size(); ++n) {
      SCOPED_TRACE(n);
      Harness h(*db);
      const std::string path = call.Prepare(h);
      if (!call.update) std::ofstream(path, std::ios::binary) << "previous\r\n";
      h.ctx.failWriteAfter = static_cast<int>(n);
      EXPECT_EQ(call.Run(h), Result::kFileFailed);
      ASSERT_GE(h.messages.size(), 2u);
      EXPECT_EQ(h.messages[h.messages.size() - 2],
                "Schreiben der Datei " + path + " fehlgeschlagen");
      EXPECT_EQ(h.messages.back(), "Systemmeldung: No space left on device");
      EXPECT_FALSE(std::filesystem::exists(TemporaryPath(path)));
      if (!call.update) {
        EXPECT_EQ(Harness::ReadFile(path), "previous\r\n");
        continue;
      }
      const std::vector<std::string> written = Lines(Harness::ReadFile(path));
      EXPECT_EQ(written, std::vector<std::string>(all.begin(), all.begin() + n));
    }
  }
}

// A control character in a value, from each source a record takes text
// from, is written as a blank: every record stays one line of its length.
TEST_P(FileTypesTest, ControlCharactersInValuesBecomeBlanks) {
  db->Exec("M001", "UPDATE O1003KSTSTELLE SET KSTTXT = 'Ver\nwal\rtung' WHERE KSTNUM = '1000';");
  db->Exec("QVSYSTEM", "UPDATE QVS112MND SET MNDNA1 = 'Werk\tNord' WHERE MNDNUM = '1';");
  struct Case {
    const FileType* type;
    std::string flexConfig;  // SaldoKEZ.ini
    std::string bonusFile;   // ../../transfer/ARVO/PraemienARVO.txt of the working folder
    std::string expected;    // a text the file must hold
  } cases[] = {
      {&kst::kFileType, "", "", "Ver wal tung"},
      {&mnd::kFileType, "", "", "Werk Nord"},
      {&saldo::kFileType,
       "F01=SA1\nT01=Sal\x01"
       "do\n",
       "", "Sal do    "},
      {&saldo::kFileType, "",
       "2001 1\x02"
       "2 3\n",
       "ZG   1 2%  ZK     3%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Harness h(*db);
    const auto work = h.out.path() / "a" / "b";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(h.out.path() / "transfer" / "ARVO");
    if (!c.flexConfig.empty()) std::ofstream(work / "SaldoKEZ.ini") << c.flexConfig;
    if (!c.bonusFile.empty()) {
      std::ofstream(h.out.path() / "transfer" / "ARVO" / "PraemienARVO.txt") << c.bonusFile;
    }
    const std::string path = h.Output("out.imp");
    h.ctx.workDir = work;
    ASSERT_EQ(WriteFile(h.ctx, *c.type), Result::kDone) << h.AllMessages();
    const std::string content = Harness::ReadFile(path);
    EXPECT_NE(content.find(c.expected), std::string::npos) << content;
    for (const std::string& line : Lines(content)) {
      EXPECT_EQ(line.size(), RecordLength(c.type->layout));
    }
  }
}

// A disk that fills in the middle of a record: a full file is not put in
// place; an update file keeps its whole records only, also when a later call
// appends to it.
TEST_P(FileTypesTest, DiskFullInTheMiddleOfARecord) {
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.Name());
    const std::size_t lineLength = RecordLength(call.type->layout) + 2;
    std::string all;
    {
      Harness h(*db);
      const std::string path = call.Prepare(h);
      ASSERT_EQ(call.Run(h), Result::kDone);
      all = Harness::ReadFile(path);
    }
    // The disk fills in the second record, or in the first of a single one.
    const std::size_t whole = all.size() >= 2 * lineLength ? 1 : 0;
    Harness h(*db);
    const std::string path = call.Prepare(h);
    h.ctx.writeLimit = static_cast<long long>(whole * lineLength + lineLength / 2);
    EXPECT_EQ(call.Run(h), Result::kFileFailed);
    EXPECT_EQ(h.messages.back(), "Systemmeldung: No space left on device");
    const std::string kept = all.substr(0, whole * lineLength);
    if (!call.update) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    // The retry appends after the failed attempt's whole record.
    h.ctx.writeLimit = -1;
    EXPECT_EQ(call.Run(h), Result::kDone);
    ASSERT_TRUE(PublishUpdateFiles(h.ctx));
    const std::string content = Harness::ReadFile(path);
    EXPECT_EQ(content, kept + all);
    for (const std::string& line : Lines(content)) EXPECT_EQ(line.size() + 2, lineLength);
  }
}

SSTKEZ_ON_ALL_ENGINES(FileTypesTest);

// Every full file, every update file and the download job over both tenants.
std::string AllFiles(testing::TestDatabase& db) {
  testing::LoadAllTypesFixture(db);
  std::string files;
  for (const Call& call : Calls()) {
    Harness h(db);
    const std::string path = call.Prepare(h);
    EXPECT_EQ(call.Run(h), Result::kDone) << call.Name();
    files += call.Name() + "\n" + Harness::ReadFile(path);
  }
  Harness h(db);
  h.ctx.outputPath = h.out.path().string();
  EXPECT_EQ(Fill_SelAswDnl(h.ctx, "ALLTYPESJOB001"), Result::kDone) << h.AllMessages();
  for (const char* name : {"idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
                           "mgsst35p_upd.imp", "mgsst41p_upd.imp"}) {
    files += std::string("job ") + name + "\n" + Harness::ReadFile(UpdatePath(h.ctx, name));
  }
  return files;
}

TEST(FileTypesEnginesTest, SameBytesOnEveryEngine) {
  SSTKEZ_SKIP_UNLESS_SEVERAL_ENGINES();
  testing::ExpectSameOnAllEngines(testing::OnEachEngine(AllFiles));
}

}  // namespace
}  // namespace sstkez
