// The ODBC backend's pieces that need no database: connection strings, the
// character-set setting, error codes, and the Oracle form's settings.
#include "db/odbc/odbc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/run_log.h"
#include "db/client.h"
#include "db/session.h"
#include "support/scoped_env.h"
#include "support/test_db.h"

namespace sstkez::db {
namespace {

// One key in the target is enough to keep both arguments out: "DSN=x;PWD={a;b}" has no UID, yet
// user "u" is not added. The separator goes in only where it is lacking, so "DSN=x;" does not end
// up with two. An empty password adds no PWD at all.
TEST(OdbcConnectionStringTest, UserAndPasswordAddedOnlyWhenTheStringHasNeither) {
  struct Case {
    const char* target;
    const char* user;
    const char* password;
    const char* expected;
  } cases[] = {
      {"Driver={PostgreSQL Unicode};Server=h;Database=qv", "u", "p",
       "Driver={PostgreSQL Unicode};Server=h;Database=qv;UID=u;PWD=p"},
      {"DSN=x;", "u", "p", "DSN=x;UID=u;PWD=p"},
      {"DSN=x;uid=me", "u", "p", "DSN=x;uid=me"},  // keys without case
      {"DSN=x;PWD={a;b}", "u", "p", "DSN=x;PWD={a;b}"},
      {"DSN=x", "", "", "DSN=x"},
      {"DSN=x", "u", "", "DSN=x;UID=u"},
      {"DSN=x", "u", "p;w}d", "DSN=x;UID=u;PWD={p;w}}d}"},  // braces, "}" doubled
      {"DSN=x", "u", " p", "DSN=x;UID=u;PWD={ p}"},         // edge space kept
      // "UID" inside a braced value is no key.
      {"Driver={x;UID=y};DSN=x", "u", "p", "Driver={x;UID=y};DSN=x;UID=u;PWD=p"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    EXPECT_EQ(OdbcConnectionString(k.target, k.user, k.password), k.expected);
  }
}

// Here UID and PWD are written even when empty, as "{}", where OdbcConnectionString leaves them
// out. The driver name is braced in each row: one that already has its braces keeps them as they
// are, and "Odd}Name" gets its inner brace doubled. Service and password are braced only where
// needed, so "db.example:1521/QV" stays bare while "a;b" becomes "{a;b}".
TEST(OdbcConnectionStringTest, OracleServiceName) {
  struct Case {
    const char* driver;
    const char* service;
    const char* user;
    const char* password;
    const char* expected;
  } cases[] = {
      {"Oracle in OraClient19Home1", "QVPROD", "qv", "secret",
       "Driver={Oracle in OraClient19Home1};DBQ=QVPROD;UID=qv;PWD=secret"},
      {"{Oracle in XE}", "db.example:1521/QV", "qv", "a;b",
       "Driver={Oracle in XE};DBQ=db.example:1521/QV;UID=qv;PWD={a;b}"},
      {"Odd}Name", "QV", "qv", "p", "Driver={Odd}}Name};DBQ=QV;UID=qv;PWD=p"},
      {"Oracle", "QV", "", "", "Driver={Oracle};DBQ=QV;UID={};PWD={}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.driver);
    EXPECT_EQ(OracleConnectionString(k.driver, k.service, k.user, k.password), k.expected);
  }
}

TEST(OdbcConnectionStringTest, AttributesReadBackAsWritten) {
  // The text has four parts and gives three attributes, since "junk" has no "=" and is dropped. In
  // the first value "}}" stands for one "}" and does not close the braces, so the ";" after it
  // still belongs to the value: "A;B};C". Spaces around "Port" and "5" are trimmed.
  const auto attributes = OdbcAttributes("Driver={A;B}};C};  Port = 5 ;junk;PWD={x=y}");
  // Stops the test here on a wrong count, since the indexing below would read past the end of a
  // shorter list.
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0], (std::pair<std::string, std::string>{"Driver", "A;B};C"}));
  EXPECT_EQ(attributes[1], (std::pair<std::string, std::string>{"Port", "5"}));
  EXPECT_EQ(attributes[2], (std::pair<std::string, std::string>{"PWD", "x=y"}));
}

// What stands before the dot is kept and the character set after it is replaced; without a dot,
// the new one is appended. Null and empty text both give the character set alone, with its leading
// dot.
TEST(OdbcConnectionStringTest, NlsLangKeepsLanguageAndTerritory) {
  struct Case {
    const char* current;
    const char* expected;
  } cases[] = {
      {nullptr, ".AL32UTF8"},
      {"", ".AL32UTF8"},
      {"GERMAN_GERMANY.WE8MSWIN1252", "GERMAN_GERMANY.AL32UTF8"},
      {"AMERICAN_AMERICA", "AMERICAN_AMERICA.AL32UTF8"},
      {".AL32UTF8", ".AL32UTF8"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.current != nullptr ? k.current : "(unset)");
    EXPECT_EQ(OracleUtf8NlsLang(k.current), k.expected);
  }
}

// What decides differs by engine. Oracle's native number is negated, 942 to -942, but 1435 has a
// status of its own, and with native 0 the state 08S01 decides. For PostgreSQL the native 7 is
// shared by unlike errors, so the state tells them apart. Three SQLite errors share both HY000 and
// 1, which leaves only the message text; code 5 becomes kEngineError - 5.
TEST(OdbcCodeTest, StatusesOperatorsKnow) {
  struct Case {
    Engine engine;
    const char* state;
    long native;
    const char* text;
    long expected;
  } cases[] = {
      // Oracle: the ORA number is the status.
      {Engine::kOracle, "42S02", 942, "ORA-00942: table or view does not exist", -942},
      {Engine::kOracle, "HY000", 3113, "ORA-03113: end-of-file on communication channel", -3113},
      {Engine::kOracle, "28000", 1017, "ORA-01017: invalid username/password", -1017},
      {Engine::kOracle, "HY000", 1435, "ORA-01435: user does not exist", kInvalidSchemaName},
      {Engine::kOracle, "08S01", 0, "driver: link failure", kConnectionLost},
      // psqlODBC: the server's SQLSTATE, or the driver's own.
      {Engine::kPostgresql, "42P01", 7, "relation does not exist", kTableMissing},
      {Engine::kPostgresql, "42703", 7, "column does not exist", kInvalidIdentifier},
      {Engine::kPostgresql, "57P01", 7, "terminating connection", kConnectionLost},
      {Engine::kPostgresql, "08S01", 35, "the connection was lost", kConnectionLost},
      {Engine::kPostgresql, "22P02", 7, "invalid input syntax", kInvalidNumber},
      {Engine::kPostgresql, "HY000", 7, "something", kEngineError},
      // SQLite driver: HY000 and SQLite's result code.
      {Engine::kSqlite, "HY000", 1, "no such table: X", kTableMissing},
      {Engine::kSqlite, "HY000", 1, "no such column: X", kInvalidIdentifier},
      {Engine::kSqlite, "HY000", 1, "near \"from\": syntax error", kSyntaxError},
      {Engine::kSqlite, "HY000", 5, "database is locked", kEngineError - 5},
      // The driver manager.
      {Engine::kOracle, "IM002", 0, "Data source name not found", kBadConnectSetting},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(OdbcCode(k.engine, k.state, k.native, k.text), k.expected);
  }
}

// A colon alone does not rule Oracle out: "db:1521/QV" has one and still counts, unlike names that
// start with "sqlite:", "postgresql:" or "odbc:". The empty name is not Oracle.
TEST(OdbcServiceTest, FormsOfTheServiceName) {
  struct Case {
    const char* service;
    bool oracle;
  } cases[] = {
      {"QVPROD", true},        {"db:1521/QV", true},  {"sqlite:/x", false},
      {"postgresql:x", false}, {"odbc:DSN=x", false}, {"", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.service);
    EXPECT_EQ(IsOracleService(k.service), k.oracle);
  }
}

TEST(OdbcServiceTest, OracleWithoutDriverSettingIsAConnectSettingError) {
  // Null takes the variable out of the environment, so a value set on the machine cannot change
  // the result.
  testing::ScopedEnv unset(kOracleOdbcDriverSetting, nullptr);
  Connection c;
  const Status status = c.Connect("qv", "Geheim99", "QVPROD");
  EXPECT_EQ(status, kBadConnectSetting);
  // The message has to name the variable, so that an operator can tell what to set.
  EXPECT_NE(status.message().find(kOracleOdbcDriverSetting), std::string::npos) << status;
  EXPECT_FALSE(c.connected());
}

TEST(OdbcServiceTest, UnknownDriverIsAConnectSettingError) {
  // The driver manager refuses a driver it does not know (IM002), before any
  // network: the password never shows in the text.
  testing::ScopedEnv driver(kOracleOdbcDriverSetting, "No Such Oracle Driver");
  Connection c;
  const Status status = c.Connect("qv", "Geheim99", "QVPROD");
  EXPECT_EQ(status, kBadConnectSetting) << status;
  EXPECT_EQ(status.message().find("Geheim99"), std::string::npos) << status;
  EXPECT_FALSE(c.connected());
}

// The session opened from the configuration file with a plain service name:
// without the driver setting the log says which setting is missing; a
// driver that is not installed fails the same way. Neither logs the
// password.
TEST(OdbcServiceTest, SessionLogsTheMissingDriverSetting) {
  struct Case {
    const char* driver;  // null: not set
    // Whether the log must name the missing setting. An empty value counts as not set; a driver
    // name that is merely unknown does not.
    bool missingLine;
  } cases[] = {{nullptr, true}, {"", true}, {"No Such Oracle Driver", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.driver != nullptr ? k.driver : "(unset)");
    // The same key is passed to WriteIniRecord below, so that the session can read the records
    // back.
    testing::ScopedEnv key(kCipherKeyEnv, "QWERTZU");
    testing::ScopedEnv driver(kOracleOdbcDriverSetting, k.driver);
    // A new directory for each case, so no configuration or log file carries over to the next.
    testing::TempDir dir;
    const std::string ini = (dir.path() / "Quorvanta.Ini").string();
    // These are assertions because a record that was not written could make the session fail for
    // another reason than the driver.
    ASSERT_TRUE(WriteIniRecord(ini, "NET8", 1, "NET8", "QVPROD", "QWERTZU"));
    ASSERT_TRUE(WriteIniRecord(ini, "LOGIN", 2, "LOGIN", "qv", "QWERTZU"));
    ASSERT_TRUE(WriteIniRecord(ini, "PASS", 3, "PASS", "Geheim99", "QWERTZU"));
    RunLog log;
    log.SetDebug(false);
    log.SetPaths((dir.path() / "sstkez.log").string(), (dir.path() / "sstkez.old").string());
    std::vector<std::string> messages;
    // The view is copied into a string because its text need not outlast the call. The list is
    // captured by reference and declared before the session, so it still exists for anything
    // logged while the session is destroyed.
    log.SetObserver([&](std::string_view m) { messages.emplace_back(m); });
    testing::RecordingPauser pauser;
    Session session(log, pauser);
    session.set_ini_path(ini);
    EXPECT_EQ(session.OpenDbSession(), kBadConnectSetting);
    // Compares whole messages, not parts of them, so any change to the wording in the log, even a
    // prefix, has to be made here too.
    const auto has = [&](const std::string& text) {
      return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    // Checked in both directions: with an unknown driver the line must be absent, as it would send
    // the operator to a setting that is already there.
    EXPECT_EQ(has("ODBC-Treiber fuer Oracle fehlt (SSTKEZ_ORACLE_ODBC_DRIVER nicht gesetzt)"),
              k.missingLine);
    // Expected in all three cases: the line about the setting comes in addition to this one and
    // does not replace it.
    EXPECT_TRUE(has("Datenbankverbindung fehlgeschlagen, Fehler: -12162"));
    for (const std::string& m : messages) EXPECT_EQ(m.find("Geheim99"), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace sstkez::db
