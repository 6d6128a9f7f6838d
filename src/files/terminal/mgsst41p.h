// Time-plan file (41P): the time plans of the next seven days, as a full file
// or as the update file of one control area.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::mgsst41p {

enum Field {
  kTerminalname,
  kFirma,
  kZeitplan,
  kWochennummer,
  kZeitzone,
  kTagnr,
  kUhrzeitVon,
  kUhrzeitBis,
};

// The query over every control area, or (`selective`) the one bound as :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

extern const FileType kFileType;

}  // namespace sstkez::mgsst41p
