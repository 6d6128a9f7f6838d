// The configuration file: record reading, the match rule, record writing, the
// cipher key setting and the companion tool sstkez-ini.
#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/paths.h"
#include "support/scoped_env.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "QVKEYAB";

std::string Enc(std::string_view plain) {
  BlowfishSchedule schedule;
  return EncryptIniValue(plain, kKey, schedule);
}

// A record: first line, then "<number>;<key>;<encrypted plain>".
std::string Rec(std::string_view first, std::string_view number, std::string_view key,
                std::string_view plain, std::string_view eol = "\n") {
  return std::string(first) + std::string(eol) + std::string(number) + ";" + std::string(key) +
         ";" + Enc(plain) + std::string(eol);
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("ini_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Quorvanta.Ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(IniFileTest, MatchRule) {
  const std::string plainFile = Rec(";S1;", "1", "NET8", "svc") +
                                Rec(";S2;", "2", "LOGIN", "scott") +
                                Rec(";S3;", "3", "PASS", "tiger");
  struct Case {
    const char* what;
    std::string content;
    std::string section, key;
    std::int32_t number;
    std::optional<std::string> value;  // nullopt: nothing matched
  } cases[] = {
      {"by key", plainFile, "", "LOGIN", 0, "scott"},
      {"by key, last record", plainFile, "", "PASS", 0, "tiger"},
      {"no such key", plainFile, "", "OTHER", 0, std::nullopt},
      {"by section", plainFile, "S2", "OTHER", 0, "scott"},
      {"by number", plainFile, "", "OTHER", 3, "tiger"},
      {"CR LF line ends",
       Rec(";S1;", "1", "NET8", "svc", "\r\n") + Rec(";S2;", "2", "LOGIN", "scott", "\r\n"), "",
       "LOGIN", 0, "scott"},
      {"empty section (two ;) answers every key",
       Rec(";;", "1", "NET8", "svc") + Rec(";S2;", "2", "LOGIN", "scott"), "", "LOGIN", 0, "svc"},
      {"first line without two ; answers every key",
       Rec("[S1]", "1", "NET8", "svc") + Rec(";S2;", "2", "LOGIN", "scott"), "", "LOGIN", 0, "svc"},
      {"blank first line answers every key",
       Rec("", "1", "NET8", "svc") + Rec(";S2;", "2", "LOGIN", "scott"), "", "LOGIN", 0, "svc"},
      {"number 0 answers later keys",
       Rec(";S1;", "1", "NET8", "svc") + Rec(";S2;", "0", "LOGIN", "scott") +
           Rec(";S3;", "3", "PASS", "tiger"),
       "", "PASS", 0, "scott"},
      {"number 0 does not hide earlier keys",
       Rec(";S1;", "1", "NET8", "svc") + Rec(";S2;", "0", "LOGIN", "scott"), "", "NET8", 0, "svc"},
      {"number without digits reads 0",
       Rec(";S1;", "x1", "NET8", "svc") + Rec(";S2;", "2", "LOGIN", "scott"), "", "LOGIN", 0,
       "svc"},
      {"number read like atoi", Rec(";S1;", " +7abc", "NET8", "svc"), "", "OTHER", 7, "svc"},
      {"key in two records: first wins",
       Rec(";S1;", "1", "LOGIN", "first") + Rec(";S2;", "2", "LOGIN", "second"), "", "LOGIN", 0,
       "first"},
      {"odd number of lines: last line is no record", Rec(";S1;", "1", "NET8", "svc") + ";;\n", "",
       "LOGIN", 0, std::nullopt},
      {"last line without line end",
       Rec(";S1;", "1", "NET8", "svc") + ";S2;\n2;LOGIN;" + Enc("scott"), "", "LOGIN", 0, "scott"},
      {"entry line with one ; has an empty key", ";S1;\n5;LOGIN\n", "", "LOGIN", 0, std::nullopt},
      {"entry line with one ; keeps its number", ";S1;\n5;LOGIN\n", "", "LOGIN", 5, ""},
      {"section line of 198 characters fits",
       Rec(";S1;" + std::string(194, 'y'), "1", "LOGIN", "scott"), "", "LOGIN", 0, "scott"},
      // 199 characters fill the 200-byte buffer: the line end is read as the
      // (empty) entry line, whose number reads 0.
      {"section line of 199 characters is read in pieces",
       Rec(";S1;" + std::string(195, 'y'), "1", "NET8", "svc"), "", "LOGIN", 0, ""},
      {"empty file", "", "", "LOGIN", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Write(c.content);
    BlowfishSchedule schedule;
    const IniEntry entry = ReadIniEntry(c.section, c.key, c.number, path_, kKey, schedule);
    EXPECT_EQ(entry.matched, c.value.has_value()) << c.what;
    EXPECT_EQ(entry.value, c.value.value_or("")) << c.what;
    if (!c.value) {
      EXPECT_TRUE(entry.section.empty() && entry.key.empty() && entry.number == 0) << c.what;
    }
  }
}

TEST_F(IniFileTest, MissingFileGivesEmptyEntry) {
  BlowfishSchedule schedule;
  const IniEntry entry = ReadIniEntry("", "NET8", 0, path_, kKey, schedule);
  EXPECT_FALSE(entry.matched);
  EXPECT_EQ(entry.value, "");
}

TEST_F(IniFileTest, ScheduleIsZeroAfterLookup) {
  Write(Rec(";S1;", "1", "NET8", "svc"));
  BlowfishSchedule schedule;
  BlowfishInit(schedule, reinterpret_cast<const unsigned char*>(kKey), 7);
  EXPECT_EQ(ReadIniEntry("", "NET8", 0, path_, kKey, schedule).value, "svc");
  EXPECT_TRUE(std::all_of(std::begin(schedule.p), std::end(schedule.p),
                          [](std::uint32_t w) { return w == 0; }));
  for (const auto& box : schedule.s) {
    EXPECT_TRUE(
        std::all_of(std::begin(box), std::end(box), [](std::uint32_t w) { return w == 0; }));
  }
}

TEST_F(IniFileTest, WriteRecordKeepsEverythingElse) {
  const std::string rec = ";K;\r\n7;K;" + Enc("v") + "\r\n";
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"new file", "", rec},
      {"appended after LF lines", ";A;\n1;A;X\n", ";A;\n1;A;X\n" + rec},
      {"last line without line end", ";A;\n1;A;X", ";A;\n1;A;X\r\n" + rec},
      {"a last line without partner stays last", ";A;\n1;A;X\n;D;", ";A;\n1;A;X\n" + rec + ";D;"},
      {"record of the key replaced", ";A;\n1;A;X\n;K;\n3;K;OLD\n;B;\n2;B;Y",
       ";A;\n1;A;X\n" + rec + ";B;\n2;B;Y"},
  };
  for (const Case& c : cases) {
    fs::remove(path_);
    if (!c.before.empty()) Write(c.before);
    EXPECT_TRUE(WriteIniRecord(path_, "K", 7, "K", "v", kKey)) << c.what;
    EXPECT_EQ(Read(), c.after) << c.what;
  }
}

TEST_F(IniFileTest, WriteRecordRefusesWhatWouldNotReadBack) {
  const std::string tooLong(97, 'v');  // 13 blocks: 208 digits, beyond the 200 of a value
  struct Case {
    std::string path, section, key, value;
  } cases[] = {
      {path_, "K", "", "v"},
      {path_, "K", "A;B", "v"},
      {path_, "A;B", "K", "v"},
      {path_, "K", "K\n", "v"},
      {path_, "K", "K", std::string("a\0b", 3)},
      {path_, "K", "K", tooLong},
      {(dir_ / "missing" / "x.ini").string(), "K", "K", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteIniRecord(c.path, c.section, 1, c.key, c.value, kKey)) << c.key;
  }
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_TRUE(WriteIniRecord(path_, "K", 1, "K", std::string(96, 'v'), kKey));
}

using testing::ScopedEnv;

TEST_F(IniFileTest, CipherKeySetting) {
  const std::string keyFile = (dir_ / "key").string();
  const std::string missing = (dir_ / "nokey").string();
  std::ofstream(keyFile, std::ios::binary) << "FILEKEY\r\nsecond line";
  struct Case {
    const char *env, *file;
    std::optional<std::string> key;
  } cases[] = {
      {"ENVKEYS", keyFile.c_str(), "ENVKEYS"}, {nullptr, keyFile.c_str(), "FILEKEY"},
      {"", keyFile.c_str(), "FILEKEY"},        {nullptr, missing.c_str(), std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv env(kCipherKeyEnv, c.env);
    ScopedEnv file(kCipherKeyFileEnv, c.file);
    EXPECT_EQ(ReadIniCipherKey(), c.key) << (c.env ? c.env : "-") << " " << (c.file ? c.file : "-");
  }
}

// Runs sstkez-ini; returns its exit status and standard output.
std::pair<int, std::string> RunTool(const std::string& args) {
  const std::string command =
      std::string("\"") + testing::IniBinary() + "\" " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(IniFileTest, CompanionToolSetsAndGets) {
  ScopedEnv file(kCipherKeyFileEnv, nullptr);
  const std::string f = "\"" + path_ + "\"";
  {
    ScopedEnv env(kCipherKeyEnv, nullptr);
    EXPECT_NE(RunTool("get " + f + " NET8").first, 0);
  }
  ScopedEnv env(kCipherKeyEnv, kKey);
  EXPECT_EQ(RunTool("set " + f + " NET8 old_service").first, 0);
  EXPECT_EQ(RunTool("set " + f + " LOGIN scott").first, 0);
  EXPECT_EQ(RunTool("set " + f + " NET8 demo_service").first, 0);
  EXPECT_EQ(RunTool("get " + f + " NET8"), std::make_pair(0, std::string("demo_service\n")));
  EXPECT_EQ(RunTool("get " + f + " LOGIN"), std::make_pair(0, std::string("scott\n")));
  EXPECT_EQ(RunTool("get " + f + " PASS").first, 1);
  BlowfishSchedule schedule;
  EXPECT_FALSE(ReadIniEntry("", "PASS", 0, path_, kKey, schedule).matched);
  // The first set adds the key check record after its own.
  EXPECT_EQ(Read(), ";NET8;\r\n1;NET8;" + Enc("demo_service") +
                        "\r\n;SSTKEZ_KEY_CHECK;\r\n2;SSTKEZ_KEY_CHECK;" + Enc("sstkez key check") +
                        "\r\n;LOGIN;\r\n3;LOGIN;" + Enc("scott") + "\r\n");

  // The longest value a record holds is stored; a longer one is refused with
  // exit code 2 and leaves the file as it was.
  const std::string longest(kMaxIniValueLength, 'v');
  EXPECT_EQ(RunTool("set " + f + " PASS " + longest).first, 0);
  EXPECT_EQ(RunTool("get " + f + " PASS"), std::make_pair(0, longest + "\n"));
  const std::string before = Read();
  EXPECT_EQ(RunTool("set " + f + " PASS " + longest + "w").first, 2);
  EXPECT_EQ(Read(), before);
}

}  // namespace
}  // namespace sstkez
