// What the update writers and the failure paths of the three terminal control
// files share, as one table over the file types.
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "export/frame.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/terminal_fixture.h"
#include "support/engine_test.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::EngineTest;
using testing::Harness;
using testing::kTerminalBase;

// The three message fields hold printf-style formats that the tests fill through Format:
// updateOpenFail takes the path as %s, the two query messages take the return code as %ld. An
// entry that drops its placeholder no longer matches the logged text.
struct TerminalType {
  const char* name;
  const FileType* type;
  const char* fileName;
  // Compared as a whole message, so the full stop that ends the 20P text and is absent from 35P
  // and 41P matters.
  const char* updateOpenFail;
  // True for 35P alone, which logs its start line with debug off; in debug mode all three do.
  bool startLoggedWithoutDebug;
  // For 20P a missing table is reported by the fetch, for 35P and 41P by the open.
  const char* fullOpenQuery;
  const char* updateOpenQuery;
};

const TerminalType kTypes[] = {
    {"20P", &mgsst20p::kFileType, "mgsst20p_upd.imp", "Oeffnen der Datei %s fehlgeschlagen.", false,
     "Fehler in Fkt. SQLFetchS20P(). RC: %ld", "Fehler in Fkt. SQLOpenS20P_Sel(). RC: %ld"},
    {"35P", &mgsst35p::kFileType, "mgsst35p_upd.imp", "Oeffnen der Datei %s fehlgeschlagen", true,
     "Fehler in Fkt. SQLOpenS35P(). RC: %ld", "Fehler in Fkt. SQLOpenS35P_Sel(). RC: %ld"},
    {"41P", &mgsst41p::kFileType, "mgsst41p_upd.imp", "Oeffnen der Datei %s fehlgeschlagen", false,
     "Fehler in Fkt. SQLOpenS41P(). RC: %ld", "Fehler in Fkt. SQLOpenS41P_Sel(). RC: %ld"},
};

// Control areas A1 (terminal T1) and A2 (terminal T2), both with records in
// every file type.
constexpr const char* kTwoAreas = R"(
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES ('A2', 1, 'K2', NULL);
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
  ('T1', 7, 'A1', NULL, NULL), ('T2', 5, 'A2', NULL, NULL);
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
  ('K1', 'A1', 'Z1', 1, 1, NULL), ('K2', 'A2', 'Z2', 1, 0, NULL), ('K2', 'A2', 'Z0', 2, 0, NULL);
)";

// The lines of `file` that begin with `prefix`.
std::string LinesOf(const std::string& file, const std::string& prefix) {
  // Relies on every line, the last included, ending in CR LF. For "T1 a" CR LF at position 0, find
  // gives 4 and end becomes 6, so the line is copied with its line end.
  std::string lines;
  for (std::size_t pos = 0; pos < file.size();) {
    const std::size_t end = file.find("\r\n", pos) + 2;
    if (file.compare(pos, prefix.size(), prefix) == 0) lines += file.substr(pos, end - pos);
    pos = end;
  }
  return lines;
}

class TerminalUpdateTest : public EngineTest {};

// Takes the expected lines from a full file, then checks that update calls sharing one context
// append in call order, while a new context starts over.
TEST_P(TerminalUpdateTest, CallsOfOneProcessCollectInOneFile) {
  db->Exec("QVSYSTEM", kTerminalBase);
  db->Exec("QVSYSTEM", kTwoAreas);
  for (const TerminalType& t : kTypes) {
    SCOPED_TRACE(t.name);
    std::string full;
    {
      Harness h(*db);
      const std::string path = h.Output("full.imp");
      ASSERT_EQ(WriteFile(h.ctx, *t.type), Result::kDone) << h.AllMessages();
      full = Harness::ReadFile(path);
    }
    // The blank in the prefix keeps a longer name such as T10 from matching T1. Terminal T1
    // belongs to A1 only and T2 to A2 only, so each set is what an update for that area must give.
    const std::string t1 = LinesOf(full, "T1 ");
    const std::string t2 = LinesOf(full, "T2 ");
    // With empty sets the comparisons below would pass without proving that anything was written.
    ASSERT_FALSE(t1.empty());
    ASSERT_FALSE(t2.empty());

    Harness h(*db);
    h.ctx.outputPath = h.out.path().string();
    const std::string path = UpdatePath(h.ctx, t.fileName);
    // Old content that must be gone after the first successful write, or the comparison with t2 +
    // t1 fails.
    std::ofstream(path) << "left by an earlier run\r\n";
    // A folder that does not exist: result 1, the flag stays set.
    h.ctx.outputPath = (h.out.path() / "missing").string();
    EXPECT_EQ(testing::WriteUpdate(h.ctx, *t.type, "A2"), Result::kFileFailed);
    // The open failure is the last message but one, as the writer logs one more after it.
    EXPECT_EQ(h.messages[h.messages.size() - 2],
              Format(t.updateOpenFail, UpdatePath(h.ctx, t.fileName).c_str()));
    EXPECT_TRUE(h.ctx.firstWrite.IsSet(t.fileName));

    h.ctx.outputPath = h.out.path().string();
    // Drops the messages of the failed call, leaving those of the two calls that follow.
    h.messages.clear();
    EXPECT_EQ(testing::WriteUpdate(h.ctx, *t.type, "A2"), Result::kDone) << h.AllMessages();
    EXPECT_FALSE(h.ctx.firstWrite.IsSet(t.fileName));
    EXPECT_EQ(testing::WriteUpdate(h.ctx, *t.type, "A1"), Result::kDone) << h.AllMessages();
    // A2 comes first because it was written first. The second call appends because the first one
    // cleared the flag, even though the file was put in place in between.
    EXPECT_EQ(Harness::ReadFile(path), t2 + t1);
    const std::string start = "Importdatei: " + path + " fuellen: Kontrollbereich: A2";
    EXPECT_EQ(h.Logged(start), t.startLoggedWithoutDebug) << h.AllMessages();
    EXPECT_TRUE(h.Logged("Import " + path + " fertig."));

    // A new process starts the file afresh; in debug mode every writer logs
    // its start.
    Harness next(*db);
    next.log.SetDebug(true);
    next.ctx.outputPath = next.out.path().string();
    const std::string nextPath = UpdatePath(next.ctx, t.fileName);
    std::ofstream(nextPath) << "left by an earlier run\r\n";
    // The new harness brings its own context, so its first write replaces the leftover text
    // instead of adding to it.
    EXPECT_EQ(testing::WriteUpdate(next.ctx, *t.type, "A1"), Result::kDone);
    EXPECT_EQ(Harness::ReadFile(nextPath), t1);
    EXPECT_EQ(next.messages.front(), "Importdatei: " + nextPath + " fuellen: Kontrollbereich: A1");
  }
}

TEST_P(TerminalUpdateTest, MissingTableFailsTheOpenWithTheWritersMessage) {
  db->Exec("QVSYSTEM", kTerminalBase);
  db->Exec("QVSYSTEM", kTwoAreas);
  // All three file types read this table, so one drop makes the full and the update writer of each
  // fail.
  db->Exec("QVSYSTEM", "DROP TABLE QVS404ZBR;");
  for (const TerminalType& t : kTypes) {
    for (bool update : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (update ? " update" : " full"));
      Harness h(*db);
      h.ctx.outputPath = h.out.path().string();
      const std::string path = update ? UpdatePath(h.ctx, t.fileName) : h.Output("full.imp");
      EXPECT_EQ(update ? testing::WriteUpdate(h.ctx, *t.type, "A1") : WriteFile(h.ctx, *t.type),
                Result::kDbFailed);
      const char* message = update ? t.updateOpenQuery : t.fullOpenQuery;
      EXPECT_TRUE(h.Logged(Format(message, db::kTableMissing))) << h.AllMessages();
      // A failed open is reported by the query message alone, without the general failure line.
      EXPECT_FALSE(h.Logged("Import " + path + " fehlgeschlagen."));
      // A full file that failed is not put in place; an update file holds no record.
      EXPECT_EQ(std::filesystem::exists(path), update);
      // For a full file the path does not exist, and ReadFile gives an empty text for it.
      EXPECT_EQ(Harness::ReadFile(path), "");
    }
  }
}

// The tests are parameterised by engine and run only through this instantiation.
SSTKEZ_ON_ALL_ENGINES(TerminalUpdateTest);

}  // namespace
}  // namespace sstkez
