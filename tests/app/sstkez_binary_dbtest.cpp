// The tool as operators run it: its own process, its working directory with
// the fixed relative paths, its exit code and run log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/ini_file.h"
#include "base/text.h"
#include "db/session.h"
#include "support/engine_test.h"
#include "support/scoped_env.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

constexpr const char* kKey = "QWERTZU";

using testing::ScopedEnv;

// An installation folder: Files/Quorvanta.Ini, Quorvanta_php/log and the
// working directory bin/sstkez.
struct Installation {
  testing::TempDir root;
  fs::path work = root.path() / "bin" / "sstkez";
  fs::path ini = root.path() / "Files" / "Quorvanta.Ini";
  fs::path log = root.path() / "Quorvanta_php" / "log" / "sstkez.log";

  bool ok = false;

  explicit Installation(const std::string& service) {
    fs::create_directories(work);
    fs::create_directories(ini.parent_path());
    fs::create_directories(log.parent_path());
    ok = WriteIniRecord(ini.string(), "NET8", 1, "NET8", service, kKey) &&
         WriteIniRecord(ini.string(), "LOGIN", 2, "LOGIN", "postgres", kKey) &&
         WriteIniRecord(ini.string(), "PASS", 3, "PASS", "Geheim99", kKey);
  }

  // Runs the tool in the working directory; returns the exit code and
  // standard output.
  std::pair<int, std::string> Run(const std::string& args) const {
    const std::string command = "cd '" + work.string() + "' && '" SSTKEZ_BINARY "' " + args;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

class BinaryTest : public testing::EngineTest {};

TEST_P(BinaryTest, WritesTheFileAndLogsWithCrLf) {
  db->Exec(
      "QVSYSTEM",
      "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDKON) VALUES ('L1', '1', 'Erste', 0);");
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok) << db->service();
  const std::string out = (inst.root.path() / "mnd.imp").string();
  const auto [code, stdoutText] = inst.Run("'" + out + "' mnd");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(stdoutText, "");
  EXPECT_EQ(
      Harness::ReadFile(out),
      FormatRecord({{"L1", 5}, {"1", 5}, {"Erste", 50}, {"", 5}, {"", 14}, {"", 50}}) + "\r\n");
  const std::string log = Harness::ReadFile(inst.log.string());
  EXPECT_NE(log.find(" Importdatei : " + out + " fuellen...\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" Die Schnittstellendatei vom Dateityp 'MND' wurde erstellt!\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Geheim99"), std::string::npos);

  // An unknown type: 90 and its message.
  EXPECT_EQ(inst.Run("'" + out + "' xyz").first, 90);
  EXPECT_NE(Harness::ReadFile(inst.log.string()).find(" Error: Dateityp 'XYZ' ungueltig !\r\n"),
            std::string::npos);
}

TEST_P(BinaryTest, DebugSwitchAndUsage) {
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok) << db->service();
  const std::string out = (inst.root.path() / "mnd.imp").string();
  const auto [code, text] = inst.Run("'" + out + "' MND /D");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, "Importdatei : " + out + " fuellen...\nImport " + out +
                      " fertig.\nDie Schnittstellendatei vom Dateityp 'MND' wurde erstellt!\n");
  EXPECT_FALSE(fs::exists(inst.log));

  const auto [usageCode, usage] = inst.Run("only-one");
  EXPECT_EQ(usageCode, 90);
  EXPECT_NE(usage.find("Dateiname : vollst\xE4ndiger Pfad"), std::string::npos);
  EXPECT_FALSE(fs::exists(inst.log));
}

TEST_P(BinaryTest, OpenDbSessionFromTheConfigurationFile) {
  struct Case {
    const char* name;
    const char* key;  // cipher key setting, nullptr: not set
    bool dropNet8;
    db::Status status;
    const char* message;  // expected among the messages
  } cases[] = {
      {"connects", kKey, false, db::kOk, nullptr},
      {"no key setting", nullptr, false, db::kBadConnectSetting,
       "Schluessel fuer die Konfigurationsdatei fehlt (SSTKEZ_INI_CIPHER_KEY oder "
       "SSTKEZ_INI_CIPHER_KEY_FILE nicht gesetzt)"},
      {"wrong key", "AAAAAAA", false, db::kBadConnectSetting, nullptr},
      {"no NET8", kKey, true, db::kBadConnectSetting, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation local(db->service());
    ASSERT_TRUE(local.ok);
    if (c.dropNet8) {
      fs::remove(local.ini);
      EXPECT_TRUE(WriteIniRecord(local.ini.string(), "LOGIN", 2, "LOGIN", "postgres", kKey));
    }
    ScopedEnv key(kCipherKeyEnv, c.key);
    ScopedEnv keyFile(kCipherKeyFileEnv, nullptr);
    RunLog log;
    std::vector<std::string> messages;
    log.SetObserver([&](std::string_view m) { messages.emplace_back(m); });
    testing::RecordingPauser pauser;
    db::Session session(log, pauser);
    session.set_ini_path(local.ini.string());
    EXPECT_EQ(session.OpenDbSession(), c.status);
    if (c.status == db::kOk) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(session.settings().user, "postgres");
      EXPECT_EQ(session.connection().currentSchema(), "QVSYSTEM");
    } else {
      EXPECT_NE(std::find(messages.begin(), messages.end(),
                          Format("Datenbankverbindung fehlgeschlagen, Fehler: %d",
                                 static_cast<int>(c.status.code()))),
                messages.end());
    }
    if (c.message != nullptr) {
      EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end());
    }
    for (const std::string& m : messages) EXPECT_EQ(m.find("Geheim99"), std::string::npos);
  }
}

SSTKEZ_ON_ALL_ENGINES(BinaryTest);

}  // namespace
}  // namespace sstkez
