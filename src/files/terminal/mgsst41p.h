// Time-plan file (41P): for today and the six days after it, the time zones
// of every terminal, class, reader and day, as a full file or as the update
// file of one control area.
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

struct S41PRecord {
  std::string Terminalname;  // 255
  std::string Firma;         // 3, always 001
  std::string Zeitplan;      // 3, the class read with room for three
  std::string Wochennummer;  // 2, the reader number with leading zero
  std::string Zeitzone;      // 5
  std::string Tagnr;         // 1, weekday number
  std::string Uhrzeit_Von;   // 4, HHMM
  std::string Uhrzeit_Bis;   // 4, HHMM
};

// The record line without its line end (277 characters and "x").
std::string FormatS41P(const S41PRecord& record);

// The query over every control area, or the one bound as :b0.
std::string S41PSql(const db::Dialect& dialect, bool oneControlArea);

// Writes the 41P file to the output path. Returns 0 when complete, 1 when the
// file cannot be opened or written, 2 on a database error (records written
// before it stay).
int Fill_MGSST41P(ExportContext& ctx);

// Writes the records of the readers of `controlArea` into "mgsst41p_upd.imp"
// in the folder named by the output path: afresh on the first successful
// call of the process (ctx.firstWrite.mgsst41p), appended afterwards.
// Results as Fill_MGSST41P.
int Fill_MGSST41P_Upd(ExportContext& ctx, const std::string& controlArea);

}  // namespace sstkez
