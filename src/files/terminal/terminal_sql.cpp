/*
 * Builds SQL condition and column text that callers join into their own statements.
 */
#include "files/terminal/terminal_sql.h"

namespace sstkez::terminal {

std::string Active(std::string_view statusColumn) {
  const std::string c(statusColumn);
  // Null needs its own test, since "null not in (4,8)" is not true.
  return "(" + c + " is null or " + c + " not in (4,8))";
}

std::string ReaderNumber(const db::Dialect& dialect) { return dialect.ZeroPadded("ZLSLES", "09"); }

std::string CalendarWindow(const db::Dialect& dialect) {
  return dialect.DayWindow("KALDTM", 6) + " and " + dialect.SameDate("KALDTM", "BAKDTM");
}

}  // namespace sstkez::terminal
