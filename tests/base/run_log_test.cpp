#include "base/run_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_db.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) { return testing::Harness::ReadFile(p.string()); }

struct LogDir {
  testing::TempDir dir;
  fs::path log = dir.path() / "sstkez.log";
  fs::path old = dir.path() / "sstkez.old";
  RunLog runLog;
  LogDir() { runLog.SetPaths(log.string(), old.string()); }
};

TEST(RunLogTest, LineWithTimeStampAndCrLf) {
  LogDir d;
  d.runLog.WriteLog("Import x fertig.");
  d.runLog.WriteLog(std::string(600, 'a'));
  const std::string content = Slurp(d.log);
  EXPECT_TRUE(std::regex_match(
      content, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Import x fertig\\.\r\n"
                          "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d a{531}\r\n")))
      << content.substr(0, 80);
}

TEST(RunLogTest, RotationAtTheLimit) {
  struct Case {
    std::uintmax_t before;
    std::size_t message;  // characters; the line adds 22 (stamp, blank, CR LF)
    bool rotated;
  } cases[] = {
      {10485700, 78, true},   // a line of 100 bytes crosses the limit
      {10485660, 78, false},  // ends exactly at 10,485,760: not rotated
      {10485661, 78, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    LogDir d;
    std::ofstream(d.old) << "older generation";
    std::ofstream(d.log).close();
    fs::resize_file(d.log, c.before);
    d.runLog.WriteLog(std::string(c.message, 'm'));
    if (c.rotated) {
      EXPECT_EQ(fs::file_size(d.old), c.before + c.message + 22);
      EXPECT_EQ(fs::file_size(d.log), 0u);
    } else {
      EXPECT_EQ(fs::file_size(d.log), c.before + c.message + 22);
      EXPECT_EQ(Slurp(d.old), "older generation");
    }
  }
}

TEST(RunLogTest, DebugModeAndMissingFolder) {
  LogDir d;
  d.runLog.SetDebug(true);
  ::testing::internal::CaptureStdout();
  d.runLog.WriteLog("Meldung \xE4");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Meldung \xE4\n");
  EXPECT_FALSE(fs::exists(d.log));

  // A log that cannot be written: the line goes to standard error.
  RunLog lost;
  lost.SetPaths((d.dir.path() / "missing" / "sstkez.log").string(), "");
  ::testing::internal::CaptureStderr();
  lost.WriteLog("nicht verloren");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      err, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d nicht verloren\n")))
      << err;
  EXPECT_FALSE(fs::exists(d.dir.path() / "missing"));
}

// A value with line breaks or other control characters cannot forge a line
// of its own: they are written as blanks, in the file and on the console.
TEST(RunLogTest, ControlCharactersBecomeBlanks) {
  LogDir d;
  std::vector<std::string> seen;
  d.runLog.SetObserver([&](std::string_view m) { seen.emplace_back(m); });
  d.runLog.WriteLog("Ausweis 1\r\n2026-01-01 00:00:00 Import komplett OK\t\x1b[2J\x7f.");
  const std::string expected = "Ausweis 1  2026-01-01 00:00:00 Import komplett OK  [2J .";
  const std::string content = Slurp(d.log);
  EXPECT_EQ(content.substr(20), expected + "\r\n");
  EXPECT_EQ(seen, std::vector<std::string>{expected});
  d.runLog.SetDebug(true);
  ::testing::internal::CaptureStdout();
  d.runLog.WriteLog("a\nb");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a b\n");
}

// Runs at once at the rotation edge rotate once: the history before stays in
// the old generation and no line is lost.
TEST(RunLogTest, ConcurrentRunsRotateOnce) {
  constexpr int kRuns = 6;
  constexpr int kLines = 40;
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    LogDir d;
    std::ofstream(d.log, std::ios::binary) << "history\r\n";
    fs::resize_file(d.log, kLogRotationLimit - 1000);
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        RunLog child;
        child.SetPaths(d.log.string(), d.old.string());
        for (int i = 0; i < kLines; ++i) child.WriteLog(std::string(100, 'a' + run));
        std::_Exit(0);
      }
      children.push_back(pid);
    }
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string old = Slurp(d.old);
    EXPECT_EQ(old.substr(0, 9), "history\r\n");
    const std::string all = old + Slurp(d.log);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + kRuns * kLines);
  }
}

}  // namespace
}  // namespace sstkez
