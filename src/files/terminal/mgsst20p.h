// Access time-plan file (20P): the opening times of every reader for today
// and the six days after it, as a full file or as the update file of one
// control area.
#pragma once

#include <string>

#include "export/frame.h"

namespace sstkez {

// One record of the file; the terminal-day fetch fills the first three
// fields, the nested queries the others.
struct S20PRecord {
  std::string terminal;   // 255
  std::string reader;     // 2, leading zero
  std::string dayNumber;  // 1, weekday number
  std::string timeZone;   // 5
  std::string openFrom;   // 4, HHMM
  std::string openTo;     // 4, HHMM
};

// The record line without its line end (271 characters and "x").
std::string FormatS20P(const S20PRecord& record);

// Terminal-day query: every control area, or the one bound as :b0.
std::string S20PSql(const db::Dialect& dialect, bool oneControlArea);
// Time zones of one terminal (:b0), reader (:b1) and weekday (:b2).
std::string S20PTagesPlanSql(const db::Dialect& dialect);
// Opening hours of one time zone (:b0).
std::string S20PUhrZeitSql(const db::Dialect& dialect);

// Writes the 20P file to the output path. Returns 0 when complete, 1 when the
// file cannot be opened or written, 2 on a database error (records written
// before it stay).
int Fill_MGSST20P(ExportContext& ctx);

// Writes the records of the readers of `controlArea` into "mgsst20p_upd.imp"
// in the folder named by the output path: afresh on the first successful
// call of the process (ctx.firstWrite.mgsst20p), appended afterwards.
// Results as Fill_MGSST20P.
int Fill_MGSST20P_Upd(ExportContext& ctx, const std::string& controlArea);

}  // namespace sstkez
