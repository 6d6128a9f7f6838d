// The tool as operators run it: its own process, its working directory with
// the fixed relative paths, its exit code and run log. With
// SSTKEZ_TEST_WINDOWS_TOOL naming sstkez.exe, the same tests run the Windows
// build under Wine (SSTKEZ_TEST_WINE names Wine's loader).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "base/ini_file.h"
#include "base/text.h"
#include "db/session.h"
#include "export/frame.h"
#include "export/output_file.h"
#include "files/balance/saldo.h"
#include "files/master/idstamm.h"
#include "files/master/mnd.h"
#include "support/engine_test.h"
#include "support/fixtures.h"
#include "support/paths.h"
#include "support/scoped_env.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

constexpr const char* kKey = "QWERTZU";

using testing::ScopedEnv;

// The program under test and what differs on its host.
struct Tool {
  std::string command;  // shell words that start it
  bool windows = false;
  // Console line end: the Windows C runtime writes standard output in text
  // mode, where a line feed goes out as CR LF.
  std::string eol = "\n";
};

const Tool& ToolUnderTest() {
  static const Tool tool = [] {
    const char* exe = std::getenv("SSTKEZ_TEST_WINDOWS_TOOL");
    if (exe == nullptr || *exe == '\0') return Tool{"'" + testing::SstkezBinary() + "'"};
    const char* wine = std::getenv("SSTKEZ_TEST_WINE");
    const std::string loader = wine != nullptr && *wine != '\0' ? wine : "/usr/lib/wine/wine64";
    return Tool{"'" + loader + "' '" + exe + "'", true, "\r\n"};
  }();
  return tool;
}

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
  // With `errors`, standard error follows standard output.
  std::pair<int, std::string> Run(const std::string& args, bool errors = false) const {
    const std::string command = "cd '" + work.string() + "' && " + ToolUnderTest().command + " " +
                                args + (errors ? " 2>&1" : " 2>/dev/null");
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

// True when every line feed of `text` ends `eol` and no carriage return
// stands anywhere else.
bool EveryLineEndsWith(const std::string& text, const std::string& eol) {
  std::size_t lines = 0;
  for (std::size_t pos = text.find('\n'); pos != std::string::npos;
       pos = text.find('\n', pos + 1)) {
    if (pos + 1 < eol.size() || text.compare(pos + 1 - eol.size(), eol.size(), eol) != 0) {
      return false;
    }
    ++lines;
  }
  const auto returns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  return lines > 0 && returns == (eol == "\r\n" ? lines : 0);
}

class BinaryTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    if (ToolUnderTest().windows && GetParam() == testing::EngineKind::kPostgres) {
      GTEST_SKIP() << "the Windows build reaches server engines through ODBC only";
    }
    EngineTest::SetUp();
  }
};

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
  EXPECT_EQ(Harness::ReadFile(out),
            "L1   1    Erste" + testing::Blanks(45 + 5 + 14 + 50) + "x\r\n");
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
  const std::string& eol = ToolUnderTest().eol;
  EXPECT_EQ(text, "Importdatei : " + out + " fuellen..." + eol + "Import " + out + " fertig." +
                      eol + "Die Schnittstellendatei vom Dateityp 'MND' wurde erstellt!" + eol);
  EXPECT_FALSE(fs::exists(inst.log));

  const auto [usageCode, usage] = inst.Run("only-one");
  EXPECT_EQ(usageCode, 90);
  EXPECT_NE(usage.find("Dateiname : vollst\xE4ndiger Pfad"), std::string::npos);
  EXPECT_TRUE(EveryLineEndsWith(usage, eol)) << ::testing::PrintToString(usage);
  EXPECT_FALSE(fs::exists(inst.log));
}

// The cipher key reaches the tool from the environment, directly or as the
// first line of a key file (its CR LF not part of the key).
TEST_P(BinaryTest, CipherKeySettings) {
  db->Exec("QVSYSTEM",
           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDKON) VALUES "
           "('L1', '1', 'Erste', 0);");
  struct Case {
    const char* name;
    const char* key;          // SSTKEZ_INI_CIPHER_KEY, nullptr: not set
    const char* fileContent;  // content of the key file, nullptr: no SSTKEZ_INI_CIPHER_KEY_FILE
  } cases[] = {
      {"key in the environment", kKey, nullptr},
      {"key file with CR LF", nullptr, "QWERTZU\r\nsecond line\r\n"},
      {"key file with LF, no end", nullptr, "QWERTZU"},
      {"empty key setting, key file", "", "QWERTZU\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(db->service());
    ASSERT_TRUE(inst.ok);
    const fs::path keyFile = inst.root.path() / "cipher.key";
    if (c.fileContent != nullptr) std::ofstream(keyFile, std::ios::binary) << c.fileContent;
    ScopedEnv key(kCipherKeyEnv, c.key);
    ScopedEnv file(kCipherKeyFileEnv, c.fileContent != nullptr ? keyFile.c_str() : nullptr);
    const std::string out = (inst.root.path() / "mnd.imp").string();
    EXPECT_EQ(inst.Run("'" + out + "' MND").first, 0);
    EXPECT_EQ(Harness::ReadFile(out).substr(0, 15), "L1   1    Erste");
  }
}

// The output path as the operator gives it: on Windows a backslash separates
// folders; elsewhere it is part of the file name.
TEST_P(BinaryTest, OutputPathWithBackslashes) {
  db->Exec("QVSYSTEM",
           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDKON) VALUES "
           "('L1', '1', 'Erste', 0);");
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok);
  fs::create_directories(inst.root.path() / "transfer" / "out");
  const std::string given = "..\\..\\transfer\\out\\mnd.imp";
  const fs::path expected = ToolUnderTest().windows
                                ? inst.root.path() / "transfer" / "out" / "mnd.imp"
                                : inst.work / given;
  const auto [code, text] = inst.Run("'" + given + "' MND /D");
  EXPECT_EQ(code, 0) << text;
  EXPECT_EQ(Harness::ReadFile(expected.string()).substr(0, 15), "L1   1    Erste");
  EXPECT_NE(text.find("Importdatei : " + given + " fuellen..."), std::string::npos) << text;
}

TEST_P(BinaryTest, OpenDbSessionFromTheConfigurationFile) {
  struct Case {
    const char* name;
    const char* key;  // cipher key setting, nullptr: not set
    bool dropNet8;
    bool dropFile;
    std::string login;  // replaces LOGIN when not empty
    db::Status status;
    std::string message;   // expected among the messages ("" for none); @ is the file's path
    bool folders = false;  // the configuration file (when dropped) and the key file are folders
  } cases[] = {
      {"connects", kKey, false, false, "", db::kOk, ""},
      {"no key setting", nullptr, false, false, "", db::kBadConnectSetting,
       "Schluessel fuer die Konfigurationsdatei fehlt (SSTKEZ_INI_CIPHER_KEY oder "
       "SSTKEZ_INI_CIPHER_KEY_FILE nicht gesetzt)"},
      {"wrong key", "AAAAAAA", false, false, "", db::kBadConnectSetting, ""},
      {"no NET8", kKey, true, false, "", db::kBadConnectSetting, ""},
      // The reason follows the failure line.
      {"no configuration file", kKey, false, true, "", db::kBadConnectSetting,
       "Systemmeldung: @: No such file or directory"},
      {"connect text too long", kKey, false, false, std::string(90, 'u'), db::kBadConnectSetting,
       "Datenbankmeldung: connect text too long: user, password and service name take "},
      {"configuration file is a folder", kKey, false, true, "", db::kBadConnectSetting,
       "Systemmeldung: @: Is a directory", true},
      {"key file is a folder", nullptr, false, false, "", db::kBadConnectSetting,
       "Systemmeldung: @.key: Is a directory", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation local(db->service());
    ASSERT_TRUE(local.ok);
    if (c.dropNet8) {
      fs::remove(local.ini);
      EXPECT_TRUE(WriteIniRecord(local.ini.string(), "LOGIN", 2, "LOGIN", "postgres", kKey));
    }
    if (c.dropFile) fs::remove(local.ini);
    if (c.folders && c.dropFile) fs::create_directory(local.ini);
    const std::string keyFolder = local.ini.string() + ".key";
    if (c.folders) fs::create_directory(keyFolder);
    if (!c.login.empty()) {
      EXPECT_TRUE(WriteIniRecord(local.ini.string(), "LOGIN", 2, "LOGIN", c.login, kKey));
    }
    ScopedEnv key(kCipherKeyEnv, c.key);
    ScopedEnv keyFile(kCipherKeyFileEnv, c.folders ? keyFolder.c_str() : nullptr);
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
    if (!c.message.empty()) {
      std::string expected = c.message;
      if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, local.ini.string());
      }
      EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(expected, 0) == 0; }),
                messages.end())
          << expected;
    }
    for (const std::string& m : messages) EXPECT_EQ(m.find("Geheim99"), std::string::npos);
  }
}

// The key check record names a wrong key firmly, also a key under which
// every value decrypts to text, which the reading without it takes for
// right; such a run fails at once. Fixed values (the folder reached through
// a link), so that the keys are fixed cases.
TEST_P(BinaryTest, WrongCipherKeyByTheKeyCheckRecord) {
  if (GetParam() != testing::EngineKind::kSqlite) GTEST_SKIP() << "fixed values on SQLite";
  db->Exec("QVSYSTEM",
           "INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDKON) VALUES "
           "('L1', '1', 'Erste', 0);");
  const std::string service = "sqlite:db";
  const std::string values[] = {service, "postgres", "Geheim99"};
  struct Case {
    const char* name;
    const char* key;
    bool checkRecord;  // the file has the key check record for kKey
    bool valuesText;   // every value decrypts under the key to text and zero bytes
    int exitCode;
  } cases[] = {
      {"right key", kKey, true, true, 0},
      {"right key, file without check record", kKey, false, true, 0},
      {"wrong key", "AAAAAAA", true, false, 99},
      {"one letter off", "QWERTZV", true, false, 99},
      {"right key and more", "QWERTZUI", true, false, 99},
      {"wrong key giving text (1)", "FALSCHE", true, true, 99},
      {"wrong key giving text (2)", "FALSCDN", true, true, 99},
      {"wrong key, file without check record", "AAAAAAA", false, false, 99},
  };
  const std::string wrongKey = "lassen sich mit dem angegebenen Schluessel nicht entschluesseln";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlowfishSchedule schedule;
    bool text = true;
    for (const std::string& value : values) {
      text = text && PlausibleIniValue(EncryptIniValue(value, kKey, schedule), c.key, schedule);
    }
    EXPECT_EQ(text, c.valuesText);
    Installation inst(service);
    ASSERT_TRUE(inst.ok);
    fs::create_directory_symlink(db->service().substr(service.find(':') + 1), inst.work / "db");
    if (c.checkRecord) {
      ASSERT_TRUE(WriteIniKeyCheck(inst.ini.string(), 4, kKey));
    }
    ScopedEnv key(kCipherKeyEnv, c.key);
    const std::string out = (inst.root.path() / "mnd.imp").string();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(inst.Run("'" + out + "' MND").first, c.exitCode);
    const std::string log = Harness::ReadFile(inst.log.string());
    if (c.exitCode == 0) {
      EXPECT_EQ(Harness::ReadFile(out).substr(0, 15), "L1   1    Erste");
      EXPECT_EQ(log.find(wrongKey), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(" Die Werte der Konfigurationsdatei "), std::string::npos) << log;
      EXPECT_NE(log.find(wrongKey + "\r\n"), std::string::npos) << log;
      // No reconnect attempts, no pauses between them.
      EXPECT_EQ(log.find("Versuch zur Wiederherstellung"), std::string::npos) << log;
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

// The badge master, the balance file and the tenant master written by the
// program (the Windows build under Wine, where that is the tool under test)
// equal those the library writes in-process.
TEST_P(BinaryTest, FilesOfTheProgramEqualTheLibrarys) {
  testing::LoadAllTypesFixture(*db);
  db->Exec("QVSYSTEM", "INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('5821-004-01', '05.90');");
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok);
  for (const FileType* type : {&mnd::kFileType, &idstamm::kFileType, &saldo::kFileType}) {
    SCOPED_TRACE(type->code);
    Harness h(*db);
    h.ctx.productVersion = 5.9;
    h.ctx.workDir = inst.work;
    const std::string expected = h.Output("expected.imp");
    ASSERT_EQ(WriteFile(h.ctx, *type), Result::kDone) << h.AllMessages();
    const std::string out = (inst.root.path() / (std::string(type->code) + ".imp")).string();
    EXPECT_EQ(inst.Run("'" + out + "' " + type->code).first, 0);
    EXPECT_EQ(Harness::ReadFile(out), Harness::ReadFile(expected));
    EXPECT_FALSE(Harness::ReadFile(out).empty());
  }
}

// Two runs of the same download job into one folder at once: the second
// waits for the first, so the update files are those of a single run.
TEST_P(BinaryTest, ConcurrentRunsOfOneJob) {
  testing::LoadAllTypesFixture(*db);
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok);
  const fs::path single = inst.root.path() / "single";
  const fs::path both = inst.root.path() / "both";
  fs::create_directories(single);
  fs::create_directories(both);
  ASSERT_EQ(inst.Run("'" + single.string() + "' ALLTYPESJOB001").first, 0);

  const std::string command = "cd '" + inst.work.string() + "' && " + ToolUnderTest().command +
                              " '" + both.string() + "' ALLTYPESJOB001 >/dev/null 2>&1";
  std::FILE* first = popen(command.c_str(), "r");
  std::FILE* second = popen(command.c_str(), "r");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WEXITSTATUS(pclose(first)), 0);
  EXPECT_EQ(WEXITSTATUS(pclose(second)), 0);
  for (const char* name : {"idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
                           "mgsst35p_upd.imp", "mgsst41p_upd.imp"}) {
    SCOPED_TRACE(name);
    const std::string expected = Harness::ReadFile((single / name).string());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Harness::ReadFile((both / name).string()), expected);
  }
}

// What a user who may write to the output folder plants beside an output:
// nothing is followed, taken over or published, and a lock that cannot be
// taken fails the run.
TEST_P(BinaryTest, HostileOutputFolder) {
  if (ToolUnderTest().windows) GTEST_SKIP() << "links, pipes and owners of the POSIX host";
  testing::LoadAllTypesFixture(*db);
  ScopedEnv key(kCipherKeyEnv, kKey);
  const mode_t umask = ::umask(022);
  ::umask(umask);
  struct Case {
    const char* name;
    const char* type;     // MND, or the job
    const char* planted;  // file name in the output folder ("" for x.imp.tmp etc.)
    std::function<void(const fs::path& planted, const fs::path& target)> plant;
    int exit;
    std::string logged;  // a log line that must be there, "" for none; @ is the planted path
  } cases[] = {
      {"temporary file is a link", "MND", "x.imp.tmp",
       [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, 0, ""},
      {"temporary file is a pipe", "MND", "x.imp.tmp",
       [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, 0, ""},
      {"temporary file of another user", "MND", "x.imp.tmp",
       [](const fs::path& p, const fs::path&) {
         std::ofstream(p) << "planted\r\n";
         fs::permissions(p, fs::perms::all);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }
       },
       0, ""},
      {"lock is a link", "MND", "x.imp.lock",
       [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, 99,
       "Systemmeldung: Too many levels of symbolic links"},
      {"lock is a folder", "MND", "x.imp.lock",
       [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, 99,
       "Systemmeldung: Is a directory"},
      {"update file's temporary is a link", "ALLTYPESJOB001", "idstamm_upd.imp.tmp",
       [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, 0, ""},
      {"job's lock is a link", "ALLTYPESJOB001", "sstkez_upd.lock",
       [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, 99,
       "Systemmeldung: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(db->service());
    ASSERT_TRUE(inst.ok);
    const fs::path folder = inst.root.path() / "transfer";
    fs::create_directories(folder);
    const fs::path target = inst.root.path() / "target";
    const bool job = std::string(c.type) != "MND";
    const fs::path output = job ? folder : folder / "x.imp";
    const fs::path planted = folder / c.planted;
    // The run before left its file; the target holds what must stay.
    const fs::path published = job ? folder / "idstamm_upd.imp" : output;
    std::ofstream(published, std::ios::binary) << "previous\r\n";
    if (c.exit == 0) std::ofstream(target, std::ios::binary) << "target\r\n";
    c.plant(planted, target);
    const auto [code, text] = inst.Run("'" + output.string() + "' " + c.type);
    EXPECT_EQ(code, c.exit) << text;
    // The target is neither written nor created.
    if (c.exit == 0) {
      EXPECT_EQ(Harness::ReadFile(target.string()), "target\r\n");
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    }
    // Every row runs, so that each shows its own fault.
    if (!fs::is_regular_file(fs::symlink_status(published))) {
      ADD_FAILURE() << published << " is no regular file";
      continue;
    }
    if (c.exit == 0) {
      EXPECT_NE(Harness::ReadFile(published.string()), "previous\r\n");
      EXPECT_FALSE(fs::exists(fs::symlink_status(TemporaryPath(published.string()))));
      struct stat st {};
      ASSERT_EQ(::stat(published.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, ::geteuid());
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~umask);
    } else {
      EXPECT_EQ(Harness::ReadFile(published.string()), "previous\r\n");
    }
    if (!c.logged.empty()) {
      std::string expected = c.logged;
      if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, planted.string());
      }
      const std::string log = Harness::ReadFile(inst.log.string());
      EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
  }
}

// Neither the output's folder nor the log's: the run fails at once and says
// why on standard error.
TEST_P(BinaryTest, NoLogFolderReportsOnStandardError) {
  if (ToolUnderTest().windows) GTEST_SKIP() << "standard error of the POSIX host";
  ScopedEnv key(kCipherKeyEnv, kKey);
  Installation inst(db->service());
  ASSERT_TRUE(inst.ok);
  fs::remove_all(inst.log.parent_path());
  const fs::path output = inst.root.path() / "missing" / "x.imp";
  const auto [code, text] = inst.Run("'" + output.string() + "' MND", true);
  EXPECT_EQ(code, 99);
  EXPECT_NE(text.find("Die Sperrdatei " + output.string() +
                      ".lock kann nicht angelegt oder gesperrt werden."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Systemmeldung: No such file or directory"), std::string::npos) << text;
}

SSTKEZ_ON_ALL_ENGINES(BinaryTest);

}  // namespace
}  // namespace sstkez
