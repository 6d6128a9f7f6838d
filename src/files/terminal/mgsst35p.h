// Reader authorisation file (35P): which classes every reader admits in which
// time zone, as a full file or as the update file of one control area.
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct S35PRecord {
  std::string Terminalname;         // 255
  std::string Firma;                // 3, always 001
  std::string Berechtigungsklasse;  // 5
  std::string Leser;                // 2, leading zero
  std::string WocheLeser;           // 2, the reader again
  std::string Wochenplan;           // 3, the class read with room for three
  std::string Kontrollbereich;      // 5
  std::string Zeitzone;             // 5
  std::string Zeitbuchung_erlaubt;  // "1" or "0"
};

// The record line without its line end (281 characters and "x").
std::string FormatS35P(const S35PRecord& record);

// The query over every control area, or the one bound as :b0.
std::string S35PSql(const db::Dialect& dialect, bool oneControlArea);

// "1" when the time-booking digit is 1, else "0"; values outside 0..9 count
// as 0.
std::string TimeBookingFlag(long long value);

// Writes the 35P file to the output path. Returns 0 when complete, 1 when the
// file cannot be opened or written, 2 on a database error (records written
// before it stay).
int Fill_MGSST35P(ExportContext& ctx);

// Writes the records of the readers of `controlArea` into "mgsst35p_upd.imp"
// in the folder named by the output path: afresh on the first successful
// call of the process (ctx.firstWrite.mgsst35p), appended afterwards.
// Results as Fill_MGSST35P.
int Fill_MGSST35P_Upd(ExportContext& ctx, const std::string& controlArea);

}  // namespace sstkez
