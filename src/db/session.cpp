/*
 * Reads encrypted connection settings from the configuration file, connects with them and queries
 * the product version over the one connection held. OpenDbSession fills settings_, and dbReconnect
 * uses that copy without reading the file again, so the settings must be in place before a
 * reconnect. Both go through dbConnect, which checks the length, connects and switches the schema
 * in that order. Failures travel as a Status; dbConnect itself logs nothing, its two callers here
 * do.
 */
#include "db/session.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/ini_file.h"
#include "base/pause.h"
#include "base/run_log.h"
#include "base/text.h"
#include "db/dialect.h"

namespace sstkez::db {

namespace {
// The first limit applies to each setting, the second to the whole connect text, so a setting that
// passes here can still be refused in dbConnect.
constexpr std::size_t kSettingLimit = 199;
constexpr std::size_t kConnectTextLimit = 100;
}  // namespace

Session::Session(RunLog& log, Pauser& pauser)
    : log_(log), pauser_(pauser), iniPath_(HostPath(kIniPath)) {}

void Session::LogFailure(const std::string& message, const Status& status) {
  log_.WriteLog(message);
  if (status.IsError() && !status.message().empty()) {
    log_.WriteLog("Datenbankmeldung: " + status.message());
  }
}

Status Session::OpenDbSession() {
  settings_ = ConnectionSettings{};
  std::string keyFailure;
  // A missing key does not end the function: the lookups run with an empty key, and
  // cipherKeyWrong_ becomes false.
  const std::optional<std::string> key = ReadIniCipherKey(&keyFailure);
  if (!key) {
    log_.WriteLog(Format("Schluessel fuer die Konfigurationsdatei fehlt (%s oder %s nicht gesetzt)",
                         kCipherKeyEnv, kCipherKeyFileEnv));
    if (!keyFailure.empty()) log_.WriteLog("Systemmeldung: " + keyFailure);
  }
  const std::string cipherKey = key.value_or("");
  bool plausible = true;
  // Gathers plausibility over all three lookups, so one implausible value is enough to spoil the
  // set.
  auto lookup = [&](std::string_view name) {
    IniEntry entry = ReadIniEntry("", name, 0, iniPath_, cipherKey, schedule_);
    plausible = plausible && entry.plausible;
    return entry.value;
  };
  std::string service = lookup("NET8");
  std::string user = lookup("LOGIN");
  std::string password = lookup("PASS");
  // The key check value settles it; without one, a wrong key shows only
  // where it gives bytes no value holds, and random bytes must not pass for
  // a service name.
  const KeyCheck check =
      key ? CheckIniCipherKey(iniPath_, *key, schedule_) : KeyCheck::kNoCheckValue;
  // A key confirmed by its check value stands even if a value looks implausible; plausibility
  // decides only when there is no check value.
  cipherKeyWrong_ =
      key && (check == KeyCheck::kWrong || (check == KeyCheck::kNoCheckValue && !plausible));
  if (cipherKeyWrong_) {
    log_.WriteLog(
        Format("Die Werte der Konfigurationsdatei %s lassen sich mit dem angegebenen "
               "Schluessel nicht entschluesseln",
               iniPath_.c_str()));
    // The connection is still attempted, with empty settings, so the caller gets its status as
    // usual.
    service.clear();
    user.clear();
    password.clear();
  }
  // An overlong service name is dropped whole, while user and password are cut to the limit.
  if (!service.empty() && service.size() <= kSettingLimit) settings_.service = service;
  if (IsOracleService(settings_.service)) {
    // A missing driver setting is only logged; the connection attempt below still follows.
    const char* driver = std::getenv(kOracleOdbcDriverSetting);
    if (driver == nullptr || *driver == '\0') {
      log_.WriteLog(
          Format("ODBC-Treiber fuer Oracle fehlt (%s nicht gesetzt)", kOracleOdbcDriverSetting));
    }
  }
  settings_.user = user.substr(0, kSettingLimit);
  settings_.password = password.substr(0, kSettingLimit);

  const Status status =
      dbConnect(settings_.user, settings_.password, settings_.service, "QVSYSTEM");
  if (status != kOk) {
    LogFailure(
        Format("Datenbankverbindung fehlgeschlagen, Fehler: %d", static_cast<int>(status.code())),
        status);
    // Settings that are missing because the file cannot be read say why.
    if (const std::string failure = IniFileReadFailure(iniPath_); !failure.empty()) {
      log_.WriteLog("Systemmeldung: " + failure);
    }
  }
  return status;
}

Status Session::dbConnect(const std::string& user, const std::string& password,
                          const std::string& service, const std::string& schema) {
  // user "/" password "@" service must fit the connect text.
  const std::size_t length = user.size() + password.size() + service.size() + 2;
  // The two extra characters are the separators: lengths 40, 40 and 18 give exactly 100 and pass,
  // one more is refused. The existing connection is given up in that case too.
  if (length > kConnectTextLimit) {
    connection_.Disconnect();
    return Status(kBadConnectSetting,
                  Format("connect text too long: user, password and service name take %zu "
                         "characters with \"/\" and \"@\", at most %zu are allowed",
                         length, kConnectTextLimit));
  }
  Status status = connection_.Connect(user, password, service);
  if (!status.ok()) return status;
  // When only this switch fails, its status is returned without disconnecting here.
  return connection_.SetSchema(schema);
}

Status Session::dbSetSchema(const std::string& schema) { return connection_.SetSchema(schema); }

int Session::dbReconnect() {
  // A pause follows each failed attempt, the last included, so returning 0 involves five pauses of
  // 60000 ms.
  for (long attempt = 1; attempt <= kReconnectAttempts; ++attempt) {
    log_.WriteLog(Format("%ld. Versuch zur Wiederherstellung der Datenbankverbindung!", attempt));
    const Status status =
        dbConnect(settings_.user, settings_.password, settings_.service, "QVSYSTEM");
    if (status == kOk) {
      log_.WriteLog("Die Verbindung zur Datenbank wurde wiederhergestellt!");
      return 1;
    }
    LogFailure(
        Format("Fehler dbConnect(dbReconnect)! RC: %ld Versuch-Nr.: %ld", status.code(), attempt),
        status);
    pauser_.Pause(kReconnectPauseMs);
  }
  return 0;
}

namespace {

// atof with the classic conventions: digits, a point, digits.
double ReadVersion(std::string_view text) {
  // Reading stops at the first character that does not fit: " 5.9x" gives 5.9 and "1e5" gives 1,
  // as exponents are not read.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is taken off here because from_chars accepts no leading plus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Leading digits, a point, digits; correctly rounded, so "05.90" compares
  // equal to the literal 5.9.
  std::string number;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number += text[i];
  if (i < text.size() && text[i] == '.') {
    number += '.';
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number += text[i];
  }
  double value = 0;
  // Without a digit, as in "" or ".", the value stays 0.
  if (number.find_first_of("0123456789") != std::string::npos) {
    std::from_chars(number.data(), number.data() + number.size(), value);
  }
  return negative ? -value : value;
}

}  // namespace

std::string ProductVersionSql() {
  // The maximum is taken over text, so versions order by their characters: '10.00' is above
  // '05.90'. A null version counts as '00.00'.
  return "select max( coalesce (LIZVER,'00.00'))  from QVSYSTEM.QVS110LIZ where LIZPRD like :b2";
}

Status Session::SQLReadProductVersion(const std::string& pattern, double& version) {
  Query query;
  Status status =
      connection_.Prepare(ProductVersionSql(), {Text(4)}, {std::string()}, Mode::kSmall, query);
  // Set before the status is checked, so a failed prepare or read leaves 0.
  version = 0;
  if (!status.ok()) return status;
  Row row;
  // The pattern is cut to 10 characters; kProductVersionPattern has 9 and keeps its closing
  // percent sign.
  status = query.ReadOne({pattern.substr(0, 10)}, row);
  // An aggregate returns one row even when no product matches, its maximum then null. A
  // kNullNoIndicator status is passed on unchanged, so callers must expect it beside kOk.
  if (status == kOk || status == kNullNoIndicator) version = ReadVersion(row[0].text);
  return status;
}

}  // namespace sstkez::db
