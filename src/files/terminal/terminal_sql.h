// Statement pieces shared by the terminal control files: the active-status
// rule, the reader number and the seven-day calendar window.
#pragma once

#include <string>
#include <string_view>

#include "db/dialect.h"

namespace sstkez::terminal {

// "(C is null or C not in (4,8))": a row counts unless its status is 4 or 8.
std::string Active(std::string_view statusColumn);

// ZLSLES as two digits with a leading zero.
std::string ReaderNumber(const db::Dialect& dialect);

// Calendar days from today to today + 6 (engine's date), joined to the
// weekday table: KALDTM in the window and KALDTM = BAKDTM.
std::string CalendarWindow(const db::Dialect& dialect);

}  // namespace sstkez::terminal
