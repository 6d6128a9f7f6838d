// sstkez-ini set and get with the key check record: the first value set
// writes it, and a key other than the file's is refused before anything is
// read or written, also a key under which the values decrypt to text.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "support/paths.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "QWERTZU";
// Under this key the values below (encrypted with kKey) decrypt to text
// followed by zero bytes, which the reading without check record takes for
// right (asserted below).
constexpr const char* kKeyGivingText = "FALSCHE";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs sstkez-ini with `key`; exit code and standard error.
std::pair<int, std::string> RunIni(const std::string& key, const std::string& args) {
  const std::string command = "SSTKEZ_INI_CIPHER_KEY='" + key + "' SSTKEZ_INI_CIPHER_KEY_FILE= '" +
                              testing::IniBinary() + "' " + args + " 2>&1 >/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

enum class File { kNone, kWithCheck, kWithoutCheck };

TEST(IniToolKeyCheckTest, SetAndGet) {
  {
    BlowfishSchedule schedule;
    for (const char* value : {"sqlite:db", "postgres"}) {
      EXPECT_TRUE(
          PlausibleIniValue(EncryptIniValue(value, kKey, schedule), kKeyGivingText, schedule))
          << value;
    }
  }
  const std::string wrongKey = " cannot be decrypted with the key given\n";
  struct Case {
    const char* name;
    File file;  // before the command: NET8 "sqlite:db" and LOGIN "postgres" under kKey
    const char* key;
    const char* command;  // @ is the file
    int exitCode;
    std::string message;  // standard error, "" for none
    KeyCheck after;       // the key check of kKey afterwards
  } cases[] = {
      {"set in a new file", File::kNone, kKey, "set @ NET8 sqlite:db", 0, "", KeyCheck::kRight},
      {"set, right key", File::kWithCheck, kKey, "set @ PASS Geheim99", 0, "", KeyCheck::kRight},
      {"set, wrong key", File::kWithCheck, "AAAAAAA", "set @ PASS Geheim99", 1, wrongKey,
       KeyCheck::kRight},
      {"set, wrong key giving text", File::kWithCheck, kKeyGivingText, "set @ PASS Geheim99", 1,
       wrongKey, KeyCheck::kRight},
      {"get, right key", File::kWithCheck, kKey, "get @ LOGIN", 0, "", KeyCheck::kRight},
      {"get, wrong key giving text", File::kWithCheck, kKeyGivingText, "get @ LOGIN", 1, wrongKey,
       KeyCheck::kRight},
      // A file of an earlier version gets its check record with the next
      // value set under its own key.
      {"set in a file without check, right key", File::kWithoutCheck, kKey, "set @ PASS Geheim99",
       0, "", KeyCheck::kRight},
      {"set in a file without check, wrong key", File::kWithoutCheck, "AAAAAAA",
       "set @ PASS Geheim99", 1, wrongKey, KeyCheck::kNoCheckValue},
      {"get in a file without check, wrong key", File::kWithoutCheck, kKeyGivingText, "get @ LOGIN",
       0, "", KeyCheck::kNoCheckValue},
      {"the check record is the tool's", File::kWithCheck, kKey, "set @ SSTKEZ_KEY_CHECK x", 2,
       "SSTKEZ_KEY_CHECK is written by sstkez-ini itself\n", KeyCheck::kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path ini = dir.path() / "Quorvanta.Ini";
    if (c.file != File::kNone) {
      ASSERT_TRUE(WriteIniRecord(ini.string(), "NET8", 1, "NET8", "sqlite:db", kKey));
      ASSERT_TRUE(WriteIniRecord(ini.string(), "LOGIN", 2, "LOGIN", "postgres", kKey));
    }
    if (c.file == File::kWithCheck) {
      ASSERT_TRUE(WriteIniKeyCheck(ini.string(), 3, kKey));
    }
    const std::string before = ReadAll(ini);
    std::string command = c.command;
    command.replace(command.find('@'), 1, "'" + ini.string() + "'");
    const auto [code, errors] = RunIni(c.key, command);
    EXPECT_EQ(code, c.exitCode);
    if (c.message.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    if (c.exitCode != 0) {
      EXPECT_EQ(ReadAll(ini), before);
    }
    BlowfishSchedule schedule;
    EXPECT_EQ(CheckIniCipherKey(ini.string(), kKey, schedule), c.after);
    if (c.after == KeyCheck::kRight) {
      EXPECT_EQ(CheckIniCipherKey(ini.string(), "AAAAAAA", schedule), KeyCheck::kWrong);
      // The record answers no lookup of the tool's keys.
      for (const char* key : {"NET8", "LOGIN", "PASS"}) {
        EXPECT_NE(ReadIniEntry("", key, 0, ini.string(), kKey, schedule).key, kKeyCheckName);
      }
    }
  }
}

}  // namespace
}  // namespace sstkez
