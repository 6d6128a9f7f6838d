// Reader authorisation file (35P): which classes every reader admits in which
// time zone, as a full file or as the update file of one control area.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::mgsst35p {

enum Field {
  kTerminalname,
  kFirma,
  kBerechtigungsklasse,
  kLeser,
  kWocheLeser,
  kWochenplan,
  kKontrollbereich,
  kZeitzone,
  kZeitbuchungErlaubt,
};

// The query over every control area, or (`selective`) the one bound as :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

// "1" when the time-booking digit is 1, else "0"; values outside 0..9 count
// as 0.
std::string TimeBookingFlag(long long value);

extern const FileType kFileType;

}  // namespace sstkez::mgsst35p
