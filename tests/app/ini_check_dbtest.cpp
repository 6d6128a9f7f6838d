// sstkez-ini check as operators run it, in the tool's working directory: a
// ready installation, a wrong key, a table missing in one tenant, a server
// that does not answer. Nothing is left behind, the password never shown.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "support/engine_test.h"
#include "support/fixtures.h"
#include "support/paths.h"

namespace sstkez {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "QWERTZU";
constexpr const char* kPassword = "Geheim99";

// Every file below `dir`, relative to it.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    files.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// An installation: its configuration file, run log folder, transfer folder
// and the working directory bin/sstkez; a temporary folder of its own.
struct Installation {
  testing::TempDir root;
  testing::TempDir temp;
  fs::path work = root.path() / "bin" / "sstkez";
  fs::path ini = root.path() / "Files" / "Quorvanta.Ini";

  explicit Installation(const std::string& service) {
    fs::create_directories(work);
    fs::create_directories(ini.parent_path());
    fs::create_directories(root.path() / "Quorvanta_php" / "log");
    fs::create_directories(root.path() / "transfer" / "out");
    EXPECT_TRUE(WriteIniRecord(ini.string(), "NET8", 1, "NET8", service, kKey) &&
                WriteIniRecord(ini.string(), "LOGIN", 2, "LOGIN", "postgres", kKey) &&
                WriteIniRecord(ini.string(), "PASS", 3, "PASS", kPassword, kKey));
  }

  // Runs "sstkez-ini check" with `key`; exit code and standard output.
  std::pair<int, std::string> Check(const std::string& key = kKey) const {
    const std::string command = "cd '" + work.string() + "' && TMPDIR='" + temp.path().string() +
                                "' SSTKEZ_INI_CIPHER_KEY='" + key +
                                "' SSTKEZ_INI_CIPHER_KEY_FILE= '" + testing::IniBinary() +
                                "' check 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class IniCheckTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing::LoadAllTypesFixture(*db);
  }
};

TEST_P(IniCheckTest, ReadyInstallation) {
  Installation inst(db->service());
  const auto before = FilesBelow(inst.root.path());
  const auto [code, out] = inst.Check();
  EXPECT_EQ(code, 0) << out;
  EXPECT_TRUE(Has(out, "  PASS: vorhanden\n")) << out;
  EXPECT_TRUE(Has(out, "  LOGIN: postgres\n")) << out;
  EXPECT_FALSE(Has(out, kPassword));
  EXPECT_TRUE(Has(out, "Verbindung: bereit, ")) << out;
  EXPECT_TRUE(Has(out,
                  "Mandanten: 2\n  Schema M001, Lizenz L0001, Mandant 1\n"
                  "  Schema M002, Lizenz L0002, Mandant 2\n"))
      << out;
  EXPECT_TRUE(Has(out, "  20P              bereit (")) << out;
  EXPECT_TRUE(Has(out, "  IDN M001/1       bereit (")) << out;
  EXPECT_TRUE(Has(out, "  IDN M002/2       bereit (")) << out;
  EXPECT_TRUE(Has(out, "  IDN              zusammen ")) << out;
  // 5 types of the system schema, 7 of the tenant loop with two tenants.
  EXPECT_TRUE(Has(out, "Dateitypen: 19 von 19 bereit\nErgebnis: bereit\n")) << out;
  // Nothing written into the installation, nothing left in the temporary
  // folder.
  EXPECT_EQ(FilesBelow(inst.root.path()), before);
  EXPECT_EQ(FilesBelow(inst.temp.path()), std::vector<std::string>{});
}

// Needs no database: nothing connects under a wrong key.
// Without the key check record, the values' text is a hint only.
TEST(IniCheckKeyTest, WrongKey) {
  for (const bool checkRecord : {false, true}) {
    SCOPED_TRACE(checkRecord ? "key check record" : "no key check record");
    // A fixed value, so that what it decrypts to under the wrong key is fixed.
    Installation inst("sqlite:../../db");
    if (checkRecord) {
      ASSERT_TRUE(WriteIniKeyCheck(inst.ini.string(), 4, kKey));
    }
    const auto [code, out] = inst.Check("FALSCH1");
    EXPECT_EQ(code, 99) << out;
    EXPECT_TRUE(Has(out, checkRecord ? "  NET8: nicht lesbar (falscher Schluessel)\n"
                                     : "  NET8: nicht lesbar (falscher Schluessel?)\n"))
        << out;
    if (checkRecord) {
      EXPECT_TRUE(Has(out, "  LOGIN: nicht lesbar (falscher Schluessel)\n")) << out;
    }
    EXPECT_TRUE(Has(out, "lassen sich mit dem angegebenen Schluessel nicht entschluesseln\n"))
        << out;
    EXPECT_TRUE(Has(out, "Verbindung: fehlgeschlagen")) << out;
    EXPECT_TRUE(Has(out, "Ergebnis: nicht bereit\n")) << out;
    EXPECT_FALSE(Has(out, kPassword));
  }
}

TEST_P(IniCheckTest, TableMissingInOneTenant) {
  db->Exec("M002", "DROP TABLE O1003KSTSTELLE;");
  Installation inst(db->service());
  const auto [code, out] = inst.Check();
  EXPECT_EQ(code, 99) << out;
  EXPECT_TRUE(Has(out, "  KST M001/1       bereit (")) << out;
  const auto failed = out.find("  KST M002/2       nicht bereit (");
  ASSERT_NE(failed, std::string::npos) << out;
  // The tool's message and the engine's own text follow.
  const std::string after = out.substr(failed);
  EXPECT_TRUE(Has(after, "    Fehler in Fkt. ")) << out;
  EXPECT_TRUE(Has(after, "    Datenbankmeldung: ")) << out;
  EXPECT_TRUE(Has(out, "  MND              bereit (")) << out;
  EXPECT_TRUE(Has(out, "  IDN M002/2       bereit (")) << out;
  EXPECT_TRUE(Has(out, "Dateitypen: 18 von 19 bereit\nErgebnis: nicht bereit\n")) << out;
}

TEST_P(IniCheckTest, ServerDown) {
  std::string service;
  switch (GetParam()) {
    case testing::EngineKind::kSqlite:
      service = "sqlite:/nonexistent/sstkez-check";
      break;
    case testing::EngineKind::kPostgres:
      service = "postgresql:host=127.0.0.1 port=1 dbname=qv connect_timeout=5";
      break;
    case testing::EngineKind::kOdbcSqlite:
      service = db->service().substr(0, db->service().find(";Database=")) +
                ";Database=/nonexistent/sstkez-check/QVSYSTEM.db";
      break;
    case testing::EngineKind::kOdbcPostgres:
      service = db->service() + ";Server=127.0.0.1;Port=1";
      break;
  }
  Installation inst(service);
  const auto [code, out] = inst.Check();
  EXPECT_EQ(code, 99) << out;
  EXPECT_TRUE(Has(out, "Verbindung: fehlgeschlagen")) << out;
  EXPECT_TRUE(Has(out, "    Datenbankverbindung fehlgeschlagen, Fehler: ")) << out;
  EXPECT_TRUE(Has(out, "Ergebnis: nicht bereit\n")) << out;
  EXPECT_FALSE(Has(out, "Dateitypen:")) << out;
  EXPECT_FALSE(Has(out, kPassword));
}

TEST(IniCheckUsageTest, ExtraArgumentIsAUsageError) {
  const std::string command = "'" + testing::IniBinary() + "' check extra >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 90);
}

SSTKEZ_ON_ALL_ENGINES(IniCheckTest);

}  // namespace
}  // namespace sstkez
