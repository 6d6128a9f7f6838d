#include "base/run_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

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

  RunLog lost;
  lost.SetPaths((d.dir.path() / "missing" / "sstkez.log").string(), "");
  lost.WriteLog("verloren");  // silently lost
  EXPECT_FALSE(fs::exists(d.dir.path() / "missing"));
}

}  // namespace
}  // namespace sstkez
