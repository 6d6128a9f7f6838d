#include "app/run_control.h"

#include "base/text.h"

namespace sstkez {

namespace {

constexpr std::size_t kBannerWidth = 60;
constexpr const char* kTerminalSoftware = "Terminalverwaltung";

// "**" text "**", the text blank-filled so that the closing "**" stands in
// columns 59 and 60.
std::string Framed(std::string_view text) {
  std::string line = "**";
  line += text;
  line.resize(kBannerWidth - 2, ' ');
  return line + "**";
}

}  // namespace

std::string UsageText() {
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
  t += "Dateityp  : 20p  f. Datei MGSST20P\n";
  t += "            35p  f. Datei MGSST35P\n";
  t += "            41p  f. Datei MGSST41P\n";
  t += "            Mnd  f. Datei MNDSTAMM\n";
  t += "            IDN  f. Datei IDStamm\n";
  t += "            SLD  f. Datei SALDO\n";
  t += "            KST  f. Datei Kostenst\n";
  t += "            BKL  f. Berechtigungsklassen\n";
  t += "            FTG  f. Feiertage\n";
  t += "            MST  f. Mitarbeiterstatus\n";
  t += "            MDT  f. Mitarbeiterdetail\n";
  t += "            FCD  f. Funktionscodes\n";
  t += "            xxx  (14 stellig) f. selektive Erstellung\n";
  t += "/D        : DebugFlag, optional, Ausgabe von Meldungen im DOS-Fenster\n";
  t += "\n";
  t += std::string("SSTKez.EXE ../Transfer/") + kTerminalSoftware + "/mgsst35p.imp  35p  /D  \n";
  t += "\n";
  return t;
}

int RunControl(const std::vector<std::string>& args, ExportContext& ctx, db::SessionOps& session,
               Pauser& pauser, const Dispatch& dispatch, std::ostream& out) {
  RunLog& log = ctx.log;
  log.SetDebug(false);
  if (args.size() < 2) {
    out << UsageText();
    out.flush();
    return kExitUsage;
  }
  if (args.size() == 3 && (args[2] == "/d" || args[2] == "/D")) log.SetDebug(true);
  log.SetPaths(HostPath(kLogPath), HostPath(kOldLogPath));

  if (session.OpenDbSession() != db::kOk && session.dbReconnect() == 0) return kExitFailed;

  std::string fileType = args[1].substr(0, kFileTypeLength);
  UpperCase(fileType);

  // A longer path would be cut to another file's name: refuse it.
  if (args[0].size() > kOutputPathLimit) {
    log.WriteLog(Format("Error: Dateiname zu lang (max. %zu Zeichen) !", kOutputPathLimit));
    session.dbDisconnect();
    return kExitUsage;
  }
  ctx.outputPath = args[0];

  double version = 0;
  (void)session.SQLReadProductVersion(db::kProductVersionPattern, version);
  ctx.productVersion = version;

  const std::string code = fileType.substr(0, 3);
  const WriterEntry* entry = nullptr;
  for (const WriterEntry& candidate : dispatch.writers) {
    if (candidate.code == code) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr && (fileType.size() != kFileTypeLength || !dispatch.selective)) {
    log.WriteLog(Format("Error: Dateityp '%s' ungueltig !", fileType.c_str()));
    session.dbDisconnect();
    return kExitUsage;
  }

  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const int result = entry != nullptr ? entry->writer(ctx) : dispatch.selective(ctx, fileType);
    if (result == kWriterOk) {
      log.WriteLog(
          Format("Die Schnittstellendatei vom Dateityp '%s' wurde erstellt!", fileType.c_str()));
      session.dbDisconnect();
      return kExitOk;
    }
    if (attempt == kMaxAttempts) break;
    if (result == kWriterDbError && session.dbReconnect() == 0) {
      log.WriteLog(
          Format("Die Schnittstellendatei vom Dateityp '%s' konnte auf Grund von "
                 "DB-Verbindungproblemen nicht erstellt werden.",
                 fileType.c_str()));
      session.dbDisconnect();
      return kExitFailed;
    }
    pauser.Pause(kAttemptPauseMs);
  }
  log.WriteLog(Format("Die Schnittstellendatei vom Dateityp '%s' konnte nicht erstellt werden!",
                      fileType.c_str()));
  session.dbDisconnect();
  return kExitFailed;
}

}  // namespace sstkez
