// Access time-plan file (20P): the opening times of every reader for today
// and the six days after it, as a full file or as the update file of one
// control area.
#pragma once

#include <string>

#include "export/file_type.h"

namespace sstkez::mgsst20p {

enum Field { kTerminal, kReader, kDayNumber, kTimeZone, kOpenFrom, kOpenTo };

// Terminal-day query: every control area, or (`selective`) the one bound as
// :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);
// Time zones of one terminal (:b0), reader (:b1) and weekday (:b2).
std::string TagesPlanSql(const db::Dialect& dialect);
// Where the dialect batches lookups: the time zones of every terminal day,
// in the terminal-day order, or (`selective`) of every day of the readers
// with a row in the control area bound as :b0; each with 1 in its last
// column when its key is bound as it is stored. A terminal day's zones are
// those of every control area of its reader, as TagesPlanSql finds them.
std::string ZoneCursorSql(const db::Dialect& dialect, bool selective);
// Opening hours of one time zone (:b0).
std::string UhrZeitSql(const db::Dialect& dialect);
// Opening hours of every time zone, its number first, as UhrZeitSql orders
// them within a zone.
std::string AllHoursSql(const db::Dialect& dialect);
// Where the dialect batches lookups: opening hours of the time zones bound
// as the dialect's KeyList binds `keys` keys, as AllHoursSql gives them.
std::string ZoneHoursSql(const db::Dialect& dialect, std::size_t keys);

extern const FileType kFileType;

}  // namespace sstkez::mgsst20p
