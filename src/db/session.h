// The one database session of the process: settings from the configuration
// file, connect with QVSYSTEM current, schema switch, reconnect, product
// version.
#pragma once

#include <string>

#include "base/blowfish.h"
#include "db/client.h"
#include "db/status.h"

namespace sstkez {
class RunLog;
class Pauser;
}  // namespace sstkez

namespace sstkez::db {

inline constexpr int kReconnectAttempts = 5;
inline constexpr int kReconnectPauseMs = 60000;
inline constexpr const char* kProductVersionPattern = "5821-004%";

// The product-version query (the embedded form's INTO clause is the layer's
// output binding).
std::string ProductVersionSql();

// Connection settings, read once and kept for every reconnect.
struct ConnectionSettings {
  std::string service;   // "NET8", 1 to 199 characters, else empty
  std::string user;      // "LOGIN", at most 199 characters
  std::string password;  // "PASS", at most 199 characters; never logged
};

// The operations the run control calls are virtual: tests replace them.
class Session {
 public:
  Session(RunLog& log, Pauser& pauser);
  virtual ~Session() = default;

  // Reads NET8, LOGIN and PASS from the configuration file at `iniPath` (host
  // form) and connects with QVSYSTEM as current schema. Returns 0 or the
  // failed step's status after logging "Datenbankverbindung fehlgeschlagen,
  // Fehler: %d". A missing cipher key setting is logged once. Values that
  // cannot be decrypted with the key given are logged as such and not used
  // (cipherKeyWrong() is then true).
  virtual Status OpenDbSession();

  // Connects and makes `schema` current. 0 or the status of the failed step.
  Status dbConnect(const std::string& user, const std::string& password, const std::string& service,
                   const std::string& schema);

  // Status of the schema switch. A name that is not a plain identifier is
  // refused (kInvalidSchemaName) without reaching SQL.
  Status dbSetSchema(const std::string& schema);

  // Up to five connection attempts, 60 s apart; 1 restored, 0 not restored.
  virtual int dbReconnect();

  // Highest version text of the products matching `pattern`, cut to four
  // characters and read like atof; 0 when none. Returns the query's status.
  virtual Status SQLReadProductVersion(const std::string& pattern, double& version);

  Connection& connection() { return connection_; }
  RunLog& log() { return log_; }
  const ConnectionSettings& settings() const { return settings_; }
  // The last OpenDbSession found the configuration's values encrypted with
  // another key: reconnecting cannot help.
  bool cipherKeyWrong() const { return cipherKeyWrong_; }
  void set_settings(ConnectionSettings settings) { settings_ = std::move(settings); }
  void set_ini_path(std::string path) { iniPath_ = std::move(path); }

  // Logs `message` and, when `status` is an engine error, the engine's own
  // text on a second line beginning with "Datenbankmeldung: ".
  void LogFailure(const std::string& message, const Status& status);

 private:
  RunLog& log_;
  Pauser& pauser_;
  Connection connection_;
  ConnectionSettings settings_;
  std::string iniPath_;
  BlowfishSchedule schedule_{};
  bool cipherKeyWrong_ = false;
};

}  // namespace sstkez::db
