#include "app/run_control.h"

#include "base/file_system.h"
#include "base/text.h"
#include "export/frame.h"
#include "files/file_types.h"
#include "files/terminal/selective.h"

namespace sstkez {

namespace {

constexpr std::size_t kBannerWidth = 60;
constexpr const char* kTerminalSoftware = "Terminalverwaltung";
constexpr const char* kLostFormat =
    "Die Schnittstellendatei vom Dateityp '%s' konnte auf Grund von DB-Verbindungproblemen nicht "
    "erstellt werden.";

// "**" text "**", the text blank-filled so that the closing "**" stands in
// columns 59 and 60.
std::string Framed(std::string_view text) {
  std::string line = "**";
  line += text;
  line.resize(kBannerWidth - 2, ' ');
  return line + "**";
}

}  // namespace

std::string UsageText(std::span<const FileType* const> types) {
  const std::string stars(kBannerWidth, '*');
  std::string t;
  t += "\n";
  t += stars + "\n";
  t += Framed(" sstkez - Export der Schnittstellendateien") + "\n";
  t += Framed(std::string(" Projekt     : ") + kTerminalSoftware) + "\n";
  t += "** Tool        : von KEZ                                  **\n";
  t += "** Beschreibung: Fuellt Schnittstellendatei xxxxxx.imp    **\n";
  t += "**               mit Daten aus Quorvanta KEZ              **\n";
  t += stars + "\n";
  t += "\n";
  t += "Befehlsformat: \n";
  t += "SSTKez_<DBSys>.exe  <Dateiname> <Dateityp>  [/D] \n";
  t += "DBSys     : Datenbanksystem\n";
  t += "Dateiname : vollst\xE4ndiger Pfad und Name der Schnittstellendatei \n";
  for (std::size_t i = 0; i < types.size(); ++i) {
    t += std::string(i == 0 ? "Dateityp  : " : "            ") + types[i]->usage + "\n";
  }
  t += "            xxx  (14 stellig) f. selektive Erstellung\n";
  t += "/D        : DebugFlag, optional, Ausgabe von Meldungen im DOS-Fenster\n";
  t += "\n";
  t += std::string("SSTKez.EXE ../Transfer/") + kTerminalSoftware + "/mgsst35p.imp  35p  /D  \n";
  t += "\n";
  return t;
}

std::string LockPath(const std::string& outputPath, bool job) {
  return job ? outputPath + "//sstkez_upd.lock" : outputPath + ".lock";
}

Dispatch DefaultDispatch() { return {FileTypes(), WriteFile, Fill_SelAswDnl}; }

int RunControl(const std::vector<std::string>& args, ExportContext& ctx, Pauser& pauser,
               const Dispatch& dispatch, std::ostream& out) {
  RunLog& log = ctx.log;
  db::Session& session = ctx.session;
  log.SetDebug(false);
  if (args.size() < 2) {
    out << UsageText(dispatch.types);
    out.flush();
    return kExitUsage;
  }
  if (args.size() == 3 && (args[2] == "/d" || args[2] == "/D")) log.SetDebug(true);
  log.SetPaths(HostPath(kLogPath), HostPath(kOldLogPath));

  // Values of another key fail the run at once: no reconnect reads them better.
  if (session.OpenDbSession() != db::kOk &&
      (session.cipherKeyWrong() || session.dbReconnect() == 0)) {
    return kExitFailed;
  }

  std::string fileType = args[1].substr(0, kFileTypeLength);
  UpperCase(fileType);

  // A longer path would be cut to another file's name: refuse it. An empty
  // one would put the files beside it in the working (or root) folder.
  if (args[0].size() > kOutputPathLimit) {
    log.WriteLog(Format("Error: Dateiname zu lang (max. %zu Zeichen) !", kOutputPathLimit));
    return kExitUsage;
  }
  if (args[0].empty()) {
    log.WriteLog("Error: Dateiname fehlt !");
    return kExitUsage;
  }
  ctx.outputPath = args[0];

  double version = 0;
  // Not finding a version is no error (it stays 0); a lost connection is:
  // read on a wrong version 0, the badge file would lack its cost centres.
  // It is restored once and the version read again; a second loss fails the
  // run like a connection that cannot be restored.
  db::Status read = session.SQLReadProductVersion(db::kProductVersionPattern, version);
  if (read.IsConnectionLoss()) {
    if (session.dbReconnect() == 0) {
      log.WriteLog(Format(kLostFormat, fileType.c_str()));
      return kExitFailed;
    }
    read = session.SQLReadProductVersion(db::kProductVersionPattern, version);
    if (read.IsConnectionLoss()) {
      session.LogFailure(Format(kLostFormat, fileType.c_str()), read);
      return kExitFailed;
    }
  }
  ctx.productVersion = version;

  const std::string code = fileType.substr(0, 3);
  const FileType* entry = nullptr;
  for (const FileType* candidate : dispatch.types) {
    if (candidate->code == code) {
      entry = candidate;
      break;
    }
  }
  if (entry == nullptr && (fileType.size() != kFileTypeLength || !dispatch.selective)) {
    log.WriteLog(Format("Error: Dateityp '%s' ungueltig !", fileType.c_str()));
    return kExitUsage;
  }

  // One run per output at a time: a second run of the same output waits a
  // bounded time for the first. A lock that cannot be taken for another
  // reason (no folder, a planted folder, link or file of someone else) fails
  // the run: it never goes on unlocked.
  FileLock lock;
  const std::string lockPath = LockPath(ctx.outputPath, entry == nullptr);
  for (int waited = 0; dispatch.lockOutput; waited += kLockPollMs) {
    const FileLock::Outcome outcome = lock.TryLock(lockPath);
    if (outcome == FileLock::Outcome::kFailed) {
      const std::string reason = LastSystemError();
      log.WriteLog(
          Format("Die Sperrdatei %s kann nicht angelegt oder gesperrt werden.", lockPath.c_str()));
      log.WriteLog("Systemmeldung: " + reason);
      return kExitFailed;
    }
    if (outcome != FileLock::Outcome::kBusy) break;
    if (waited >= kLockWaitMs) {
      log.WriteLog(
          Format("Die Ausgabe %s wird von einem anderen Lauf erstellt; nach %d Sekunden "
                 "Wartezeit abgebrochen.",
                 ctx.outputPath.c_str(), kLockWaitMs / 1000));
      return kExitFailed;
    }
    pauser.Pause(kLockPollMs);
  }

  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const Result result =
        entry != nullptr ? dispatch.writeFile(ctx, *entry) : dispatch.selective(ctx, fileType);
    if (result == Result::kDone) {
      log.WriteLog(
          Format("Die Schnittstellendatei vom Dateityp '%s' wurde erstellt!", fileType.c_str()));
      return kExitOk;
    }
    if (attempt == kMaxAttempts) break;
    if (result == Result::kDbFailed && session.dbReconnect() == 0) {
      log.WriteLog(Format(kLostFormat, fileType.c_str()));
      return kExitFailed;
    }
    pauser.Pause(kAttemptPauseMs);
  }
  log.WriteLog(Format("Die Schnittstellendatei vom Dateityp '%s' konnte nicht erstellt werden!",
                      fileType.c_str()));
  return kExitFailed;
}

}  // namespace sstkez
