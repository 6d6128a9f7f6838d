#include "app/run_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>

#include "base/file_system.h"
#include "files/absence/mst.h"
#include "files/file_types.h"
#include "files/master/mnd.h"
#include "files/terminal/mgsst20p.h"
#include "support/paths.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

// Takes the place of the database: the three overridden calls answer from preset values and count
// themselves, so a test can fail the opening, a reconnect or a version read at a chosen point.
class FakeSession : public db::Session {
 public:
  using db::Session::Session;
  db::Status openStatus = db::kOk;
  std::deque<int> reconnectResults;  // empty: reconnect succeeds
  int opens = 0, reconnects = 0, versionReads = 0;

  db::Status OpenDbSession() override {
    ++opens;
    return openStatus;
  }
  // Returns 1 for success once the queue is empty. A queue of {0} therefore fails the first
  // reconnect only; a second one would succeed.
  int dbReconnect() override {
    ++reconnects;
    if (reconnectResults.empty()) return 1;
    const int r = reconnectResults.front();
    reconnectResults.pop_front();
    return r;
  }
  std::deque<long> versionStatuses;  // empty: the version is read
  db::Status SQLReadProductVersion(const std::string& pattern, double& version) override {
    ++versionReads;
    EXPECT_EQ(pattern, "5821-004%");
    // Cleared before the status is looked at, so a failing read hands back 0 and not a value left
    // from an earlier read.
    version = 0;
    if (!versionStatuses.empty()) {
      const long status = versionStatuses.front();
      versionStatuses.pop_front();
      // A queued kOk falls through to the normal answer, so a success can also be placed between
      // failures.
      if (status != db::kOk) return status;
    }
    version = 5.9;
    return db::kOk;
  }
};

// Everything one run needs. The order of the members matters: fake is built from log and pauser,
// and ctx from log and fake, so each must be declared after what it refers to.
struct ToolRun {
  RunLog log;
  testing::RecordingPauser pauser;
  FakeSession fake{log, pauser};
  ExportContext ctx{log, fake};
  std::vector<std::string> messages;
  std::vector<std::string> calls;  // "MND", "SEL:<key>"
  std::deque<Result> results;      // writer results, kDone when exhausted
  std::ostringstream out;

  ToolRun() {
    // The observer keeps this pointer, so a ToolRun must stay where it was built; the tests use it
    // as a local variable. dir is declared further down but is already built when the constructor
    // body runs.
    log.SetObserver([this](std::string_view m) { messages.emplace_back(m); });
    // "out" as a job's folder.
    std::filesystem::create_directory(dir.path() / "out");
  }

  // Both kinds of writer end here. The call is recorded before its result is chosen, so calls also
  // counts failed attempts.
  Result Writer(const std::string& name) {
    calls.push_back(name);
    if (results.empty()) return Result::kDone;
    const Result r = results.front();
    results.pop_front();
    return r;
  }

  // Three file types only, so that the other codes are unknown here.
  static std::span<const FileType* const> Types() {
    // Static, because the returned span only points at the array and must outlive this function.
    static const FileType* const types[] = {&mgsst20p::kFileType, &mnd::kFileType, &mst::kFileType};
    return types;
  }

  // The runs take their output's lock: a relative output path ("out")
  // lies in a folder of the test's own.
  testing::TempDir dir;

  // Runs the tool once with these arguments. A relative output path is moved into dir, an absolute
  // one is kept, so two runs can share an output. An empty path counts as relative and would
  // become the folder itself, so it cannot be tested through here.
  int Start(std::vector<std::string> args) {
    if (!args.empty() && std::filesystem::path(args[0]).is_relative()) {
      args[0] = (dir.path() / args[0]).string();
    }
    Dispatch d;
    d.types = Types();
    d.writeFile = [this](ExportContext&, const FileType& type) { return Writer(type.code); };
    // The prefix tells a selective run from a run of a file type in calls.
    d.selective = [this](ExportContext&, const std::string& key) { return Writer("SEL:" + key); };
    return RunControl(args, ctx, pauser, d, out);
  }
};

// The rows fix how the second argument is read. Upper and lower case are alike, and the first
// three letters can name a type, so MNDSTAMM runs MND. Without a known type, 13 characters are an
// error, 14 are a selective key, and 20 are cut to 14. A known type wins over the length:
// mst45678901234 has 14 characters and still runs MST.
TEST(RunControlTest, ArgumentsAndDispatch) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string call;  // writer called, "" for none
    // Set only by /D or /d as the third and last argument; a further argument or a longer word
    // leaves it off without failing the run.
    bool debug;
    std::string message;  // last message
  } cases[] = {
      {{"out", "mnd"},
       0,
       "MND",
       false,
       "Die Schnittstellendatei vom Dateityp 'MND' wurde erstellt!"},
      {{"out", "Mnd"}, 0, "MND", false, ""},
      {{"out", "MNDSTAMM"},
       0,
       "MND",
       false,
       "Die Schnittstellendatei vom Dateityp 'MNDSTAMM' wurde erstellt!"},
      {{"out", "20p", "/D"}, 0, "20P", true, ""},
      {{"out", "20p", "/d"}, 0, "20P", true, ""},
      {{"out", "20p", "/D", "x"}, 0, "20P", false, ""},
      {{"out", "20p", "/Dx"}, 0, "20P", false, ""},
      {{"out", "20p", "/X"}, 0, "20P", false, ""},
      {{"out", "abcdefghijklm"}, 90, "", false, "Error: Dateityp 'ABCDEFGHIJKLM' ungueltig !"},
      {{"out", "abcdefghijklmn"}, 0, "SEL:ABCDEFGHIJKLMN", false, ""},
      {{"out", "abcdefghijklmnopqrst"},
       0,
       "SEL:ABCDEFGHIJKLMN",
       false,
       "Die Schnittstellendatei vom Dateityp 'ABCDEFGHIJKLMN' wurde erstellt!"},
      {{"out", "mst45678901234"}, 0, "MST", false, ""},
      {{"out", "kst"}, 90, "", false, "Error: Dateityp 'KST' ungueltig !"},
      {{std::string(200, 'p'), "mnd"},
       90,
       "",
       false,
       "Error: Dateiname zu lang (max. 199 Zeichen) !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + std::to_string(c.args.size()));
    ToolRun run;
    EXPECT_EQ(run.Start(c.args), c.exit);
    EXPECT_EQ(run.calls,
              c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_EQ(run.log.Debug(), c.debug);
    if (!c.message.empty()) {
      ASSERT_FALSE(run.messages.empty());
      EXPECT_EQ(run.messages.back(), c.message);
    }
    // Holds for the rows with exit 90 too: an unknown type or an overlong path is refused only
    // after the session was opened.
    EXPECT_EQ(run.fake.opens, 1);
    EXPECT_TRUE(run.out.str().empty());
  }
}

TEST(RunControlTest, MissingArgumentsPrintUsageOnly) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, std::vector<std::string>{"out"}}) {
    ToolRun run;
    EXPECT_EQ(run.Start(args), 90);
    // With fewer than two arguments the usage goes to the output stream, not to the log, and no
    // session is opened.
    EXPECT_EQ(run.out.str(), UsageText(ToolRun::Types()));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run.fake.opens, 0);
  }
}

TEST(RunControlTest, UsageTextBytes) {
  const std::string text = UsageText(FileTypes());
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "");
  for (int i : {1, 7}) EXPECT_EQ(lines[i], std::string(60, '*'));
  for (int i = 2; i <= 6; ++i) {
    EXPECT_EQ(lines[i].size(), 60u) << i;
    EXPECT_EQ(lines[i].substr(0, 2), "**");
    EXPECT_EQ(lines[i].substr(58), "**");
  }
  EXPECT_EQ(lines[3].substr(0, 17), "** Projekt     : ");
  EXPECT_EQ(lines[9], "Befehlsformat: ");
  EXPECT_EQ(lines[10], "SSTKez_<DBSys>.exe  <Dateiname> <Dateityp>  [/D] ");
  // The umlaut is the single byte E4, not its two-byte UTF-8 form. The escape ends by itself,
  // since n is no hexadecimal digit.
  EXPECT_EQ(lines[12], "Dateiname : vollst\xE4ndiger Pfad und Name der Schnittstellendatei ");
  const char* types[] = {
      "Dateityp  : 20p  f. Datei MGSST20P",    "            35p  f. Datei MGSST35P",
      "            41p  f. Datei MGSST41P",    "            Mnd  f. Datei MNDSTAMM",
      "            IDN  f. Datei IDStamm",     "            SLD  f. Datei SALDO",
      "            KST  f. Datei Kostenst",    "            BKL  f. Berechtigungsklassen",
      "            FTG  f. Feiertage",         "            MST  f. Mitarbeiterstatus",
      "            MDT  f. Mitarbeiterdetail", "            FCD  f. Funktionscodes",
  };
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[13 + i], types[i]);
  EXPECT_EQ(lines[25], "            xxx  (14 stellig) f. selektive Erstellung");
  EXPECT_EQ(lines[26], "/D        : DebugFlag, optional, Ausgabe von Meldungen im DOS-Fenster");
  EXPECT_EQ(lines[27], "");
  // rfind with position 0 tests for a prefix. Only the start and the last 24 characters of the
  // example line are fixed.
  EXPECT_EQ(lines[28].rfind("SSTKez.EXE ../Transfer/", 0), 0u);
  EXPECT_EQ(lines[28].substr(lines[28].size() - 24), "/mgsst35p.imp  35p  /D  ");
  EXPECT_EQ(lines[29], "");
}

// The scripts' list of file types (scripts/lib/file-types.sh) is read from
// the usage text of the built tool: every code of the table, in its order.
TEST(RunControlTest, ScriptsReadTheFileTypesFromTheUsageText) {
  const std::filesystem::path script = std::filesystem::path(testing::FixtureDir()) / ".." / ".." /
                                       "scripts" / "lib" / "file-types.sh";
  // The words after the -c text become $0 and $1: the script to be sourced and the tool that
  // file_types asks. The single quotes keep paths with blanks whole.
  const std::string command = "bash -c '. \"$0\" && file_types \"$1\"' '" + script.string() +
                              "' '" + testing::SstkezBinary() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listed;
  char buffer[256];
  // Read to the end before pclose, which closes the pipe and would cut off a script still writing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    listed.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  std::string codes;
  for (const FileType* type : FileTypes()) codes += std::string(type->code) + "\n";
  EXPECT_EQ(listed, codes);
}

// At most five attempts, with a pause between two of them. A database failure reconnects first,
// but only if an attempt is left. For kFile, kDb, kDone: pause, reconnect, pause, success, which
// makes 3 attempts, 1 reconnect and 2 pauses. A failed reconnect ends the run without a pause and
// with its own message.
TEST(RunControlTest, AttemptLoop) {
  constexpr Result kDone = Result::kDone, kFile = Result::kFileFailed, kDb = Result::kDbFailed;
  const std::string made = "Die Schnittstellendatei vom Dateityp 'MND' wurde erstellt!";
  const std::string failed =
      "Die Schnittstellendatei vom Dateityp 'MND' konnte nicht erstellt werden!";
  const std::string lost =
      "Die Schnittstellendatei vom Dateityp 'MND' konnte auf Grund von DB-Verbindungproblemen "
      "nicht erstellt werden.";
  struct Case {
    const char* name;
    std::deque<Result> results;
    std::deque<int> reconnects;  // results of dbReconnect
    int attempts, reconnectCalls, pauses;
    std::string message;
    int exit;
  } cases[] = {
      {"five failures to open", {kFile, kFile, kFile, kFile, kFile}, {}, 5, 0, 4, failed, 99},
      {"db error then success", {kDb, kDone}, {}, 2, 1, 1, made, 0},
      {"db error in attempt 5", {kFile, kFile, kFile, kFile, kDb}, {}, 5, 0, 4, failed, 99},
      {"db error in attempt 2, success in 3", {kFile, kDb, kDone}, {}, 3, 1, 2, made, 0},
      {"failed reconnect", {kDb}, {0}, 1, 1, 0, lost, 99},
      {"memory exhausted is retried", {Result::kNoMemory, kDone}, {}, 2, 0, 1, made, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run;
    run.results = c.results;
    run.fake.reconnectResults = c.reconnects;
    EXPECT_EQ(run.Start({"out", "MND"}), c.exit);
    EXPECT_EQ(static_cast<int>(run.calls.size()), c.attempts);
    EXPECT_EQ(run.fake.reconnects, c.reconnectCalls);
    // Compares the number and the length of the pauses at once; for 0 pauses the list is empty.
    EXPECT_EQ(run.pauser.pauses, std::vector<int>(static_cast<std::size_t>(c.pauses), 10000));
    EXPECT_EQ(run.messages.back(), c.message);
    // The version is read once for the run, not again for each attempt.
    EXPECT_EQ(run.fake.versionReads, 1);
  }
}

// The version is settled before any writer runs. With kConnectionLost then kNoData, the first read
// is lost, one reconnect follows, and the second read finds nothing: 2 reads, version 0, exit 0.
TEST(RunControlTest, ProductVersionLookup) {
  struct Case {
    const char* name;
    std::deque<long> statuses;  // of the version reads
    std::deque<int> reconnects;
    int exit, reads, reconnectCalls;
    double version;
  } cases[] = {
      {"read", {}, {}, 0, 1, 0, 5.9},
      // No product row is no error: the version stays 0.
      {"not found", {db::kNoData}, {}, 0, 1, 0, 0},
      {"other error", {db::kTableMissing}, {}, 0, 1, 0, 0},
      // A lost connection is: reconnect and read again.
      {"connection lost", {db::kConnectionLost}, {}, 0, 2, 1, 5.9},
      {"connection lost, then not found", {db::kConnectionLost, db::kNoData}, {}, 0, 2, 1, 0},
      {"connection lost for good", {db::kConnectionLost}, {0}, 99, 1, 1, 0},
      // Lost again at the second read: a failed run, not a version 0.
      {"lost again after the reconnect",
       {db::kConnectionLost, db::kConnectionLost},
       {},
       99,
       2,
       1,
       0},
  };
  const std::string lost =
      "Die Schnittstellendatei vom Dateityp 'MND' konnte auf Grund von DB-Verbindungproblemen "
      "nicht erstellt werden.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run;
    run.fake.versionStatuses = c.statuses;
    run.fake.reconnectResults = c.reconnects;
    EXPECT_EQ(run.Start({"out", "MND"}), c.exit);
    EXPECT_EQ(run.fake.versionReads, c.reads);
    EXPECT_EQ(run.fake.reconnects, c.reconnectCalls);
    // An exact comparison is enough: 5.9 is the same literal on both sides and no arithmetic
    // touches it.
    EXPECT_EQ(run.ctx.productVersion, c.version);
    EXPECT_EQ(run.calls.size(), c.exit == 0 ? 1u : 0u);
    if (c.exit == 99) {
      ASSERT_FALSE(run.messages.empty());
      EXPECT_EQ(run.messages.back(), lost);
    }
  }
}

// A second run of the same output waits a bounded time for the first, then
// fails; a run of another output does not wait.
TEST(RunControlTest, OneRunPerOutput) {
  testing::TempDir dir;
  const std::string held = (dir.path() / "held.imp").string();
  FileLock other;
  // The test itself plays the first run by holding the lock of the output; false stands for a
  // single file, not a job.
  ASSERT_EQ(other.TryLock(LockPath(held, false)), FileLock::Outcome::kLocked);
  {
    ToolRun run;
    // The path is absolute, so Start leaves it alone and the run meets the lock held above.
    EXPECT_EQ(run.Start({held, "MND"}), kExitFailed);
    EXPECT_TRUE(run.calls.empty());
    // The wait is made of equal pauses of kLockPollMs that together fill kLockWaitMs.
    EXPECT_EQ(run.pauser.pauses, std::vector<int>(kLockWaitMs / kLockPollMs, kLockPollMs));
    EXPECT_EQ(run.messages.back(), "Die Ausgabe " + held +
                                       " wird von einem anderen Lauf erstellt; nach 60 Sekunden "
                                       "Wartezeit abgebrochen.");
  }
  {
    ToolRun run;
    // Same folder, other file: the lock belongs to the output, not to its folder.
    EXPECT_EQ(run.Start({(dir.path() / "free.imp").string(), "MND"}), kExitOk);
    EXPECT_TRUE(run.pauser.pauses.empty());
  }
  other.Unlock();
  {
    ToolRun run;
    EXPECT_EQ(run.Start({held, "MND"}), kExitOk);
    EXPECT_TRUE(run.pauser.pauses.empty());
  }
}

// A lock that cannot be taken for another reason than a run holding it
// fails the run before any writer, names the lock file and the system's
// reason, and follows nothing planted at its name.
TEST(RunControlTest, LockThatCannotBeTakenFailsTheRun) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool job;
    std::function<void(const fs::path& lock, const fs::path& target)> plant;
    // The system's error text, except for the pipe, where opening gives no such error. The text
    // for links is what POSIX reports when a link is met that must not be followed.
    std::string reason;
  } cases[] = {
      {"folder missing", false,
       [](const fs::path& lock, const fs::path&) { fs::remove(lock.parent_path()); },
       "No such file or directory"},
      {"folder at the lock's name", false,
       [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, "Is a directory"},
      {"symbolic link at the lock's name", false,
       [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target, lock); },
       "Too many levels of symbolic links"},
      {"dangling link of a job's lock", true,
       [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target, lock); },
       "Too many levels of symbolic links"},
      {"pipe at the lock's name", false,
       [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run;
    const fs::path folder = run.dir.path() / "out";
    // A job's output is the folder itself, any other output a file in it; the lock's path follows
    // from the same distinction.
    const std::string output = c.job ? folder.string() : (folder / "x.imp").string();
    const fs::path lock = LockPath(output, c.job);
    // Not created here, so the planted links point at nothing. Opening the lock through such a
    // link would create the target, which the check after the run would notice.
    const fs::path target = run.dir.path() / "target";
    // Must come before Start. Removing the folder works because ToolRun has just created it and it
    // is still empty.
    c.plant(lock, target);
    EXPECT_EQ(run.Start({output, c.job ? "ABCDEFGHIJKLMN" : "MND"}), kExitFailed);
    EXPECT_TRUE(run.calls.empty());
    EXPECT_FALSE(fs::exists(target));
    // The whole list is compared, so these two lines must be the only messages of the run.
    EXPECT_EQ(run.messages,
              (std::vector<std::string>{
                  "Die Sperrdatei " + lock.string() + " kann nicht angelegt oder gesperrt werden.",
                  "Systemmeldung: " + c.reason}));
  }
}

// An empty output path fails before anything is created beside it.
TEST(RunControlTest, EmptyOutputPath) {
  testing::TempDir work;
  const std::filesystem::path before = std::filesystem::current_path();
  // Works in an empty folder, so that anything created under a relative name shows up in the last
  // check.
  std::filesystem::current_path(work.path());
  for (const char* type : {"MND", "ABCDEFGHIJKLMN"}) {
    SCOPED_TRACE(type);
    ToolRun run;
    Dispatch d = DefaultDispatch();
    // Called directly, because Start would turn the empty path into a folder. The default dispatch
    // brings the real writers, and neither kind of run may get that far.
    EXPECT_EQ(RunControl({"", type}, run.ctx, run.pauser, d, run.out), kExitUsage);
    EXPECT_EQ(run.messages, std::vector<std::string>{"Error: Dateiname fehlt !"});
  }
  // Left before work goes out of scope. The loop has no fatal checks, so a failing row still gets
  // here.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(RunControlTest, ConnectionAtStart) {
  {
    // No connection even after the reconnect attempts: 99, before the type check.
    ToolRun run;
    run.fake.openStatus = db::kConnectionLost;
    run.fake.reconnectResults = {0};
    // With a connection this type would give 90, so 99 shows which check comes first.
    EXPECT_EQ(run.Start({"out", "unknown"}), 99);
    EXPECT_TRUE(run.calls.empty());
    EXPECT_TRUE(run.messages.empty());
  }
  {
    ToolRun run;
    run.fake.openStatus = db::kConnectionLost;
    // The reconnect queue is empty, so the first reconnect succeeds and the run goes on to its
    // writer as usual.
    EXPECT_EQ(run.Start({"out", "MND"}), 0);
    EXPECT_EQ(run.fake.reconnects, 1);
    EXPECT_EQ(run.calls.size(), 1u);
  }
}

}  // namespace
}  // namespace sstkez
