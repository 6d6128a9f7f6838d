#include "files/balance/bonus_file.h"

#include <array>
#include <new>

#include "base/text.h"
#include "files/balance/text_pieces.h"

namespace sstkez {
namespace {

// The last five characters of a value, right-aligned in five.
std::string LastFive(const std::string& value) {
  if (value.size() >= 5) return value.substr(value.size() - 5);
  return std::string(5 - value.size(), ' ') + value;
}

}  // namespace

std::string PraemienFilePath() { return HostPath(kPraemienFile); }

PraemienEntry ParsePraemienLine(std::string_view piece) {
  // Fields 1..3: personnel number, ZG value, ZK value; later fields are dropped.
  std::array<std::string, 3> fields;
  std::size_t field = 1;
  bool started = false;  // a character of the current value has been kept
  for (std::size_t i = 0; i < piece.size(); ++i) {
    char c = piece[i];
    if (c == '\r' || c == '\n') break;
    if (c == ' ') {
      started = false;
      continue;
    }
    // One leading blank is skipped; any later blank-separated item opens the
    // next field.
    if (i >= 2 && piece[i - 1] == ' ') ++field;
    if (field > 3) continue;
    if (field >= 2) {
      const bool last = i + 1 == piece.size();
      if (c == '0' && !started && !last && piece[i + 1] != '.') continue;
      if (c == '.') c = ',';
    }
    fields[field - 1] += c;
    started = true;
  }
  return PraemienEntry{fields[0],
                       "ZG " + LastFive(fields[1]) + "%  ZK " + LastFive(fields[2]) + "%"};
}

int ReadPraemienDaten(PraemienList& list, RunLog& log, const std::string& path) {
  list.entries.clear();
  TextPieceReader reader(path);
  if (!reader.IsOpen()) {
    log.WriteLog("Oeffnen der Praemiensystemdatei ist fehlgeschlagen");
    return 0;
  }
  try {
    list.entries.shrink_to_fit();
    list.entries.reserve(1);
  } catch (const std::bad_alloc&) {
    list.entries = {};
    log.WriteLog("Speicherallokierungsfehler beim Einlesen der Praemiendaten");
    return 0;
  }
  try {
    std::string piece;
    while (reader.Next(piece, kPraemienLinePiece)) list.entries.push_back(ParsePraemienLine(piece));
  } catch (const std::bad_alloc&) {
    list.entries = {};
    log.WriteLog("Speicherreallokierungsfehler beim Einlesen der Praemiendaten\n");
    return 0;
  }
  return 1;
}

void ApplyPraemie(const PraemienList& list, std::string_view pnr, SaldoRecord& record) {
  for (const auto& entry : list.entries) {
    if (entry.pnr == pnr) {
      record[kF10] = entry.bonus;
      return;
    }
  }
}

}  // namespace sstkez
