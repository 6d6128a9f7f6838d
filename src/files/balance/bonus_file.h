// The bonus-system file: two percentages per person, shown in F10.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_log.h"
#include "files/balance/saldo_record.h"

namespace sstkez {

inline constexpr const char* kPraemienFile = "..\\..\\transfer\\ARVO\\PraemienARVO.txt";
inline constexpr std::size_t kPraemienLinePiece = 49;

// One line of the bonus file.
struct PraemienEntry {
  std::string pnr;    // personnel number
  std::string bonus;  // "ZG %5s%%  ZK %5s%%", 20 characters
};

// The bonus list of one tenant, in file order; its count is entries.size().
struct PraemienList {
  std::vector<PraemienEntry> entries;
};

// The bonus file's path in host form.
std::string PraemienFilePath();

// Parses one piece of the bonus file (at most kPraemienLinePiece characters)
// into an entry: personnel number, ZG and ZK value separated by blanks, a
// dot in the values written as a comma, leading zeros of a value dropped
// unless a dot follows, of each value its last five characters. Never fails;
// an empty piece gives an empty personnel number and blank values.
PraemienEntry ParsePraemienLine(std::string_view piece);

// Reads the bonus file at `path` into `list`, one entry per piece of at most
// 49 characters, replacing what the list held. Returns 1 when the file was
// read (possibly without entries). Returns 0 with the list empty when the
// file cannot be opened (logs "Oeffnen der Praemiensystemdatei ist
// fehlgeschlagen") or memory runs out (logs the allocation message).
int ReadPraemienDaten(PraemienList& list, RunLog& log,
                      const std::string& path = PraemienFilePath());

// Copies the bonus text of the first entry whose personnel number equals
// `pnr` exactly into F10; without a match the record is unchanged.
void ApplyPraemie(const PraemienList& list, std::string_view pnr, SaldoRecord& record);

}  // namespace sstkez
