#include "files/terminal/terminal_sql.h"

namespace sstkez::terminal {

std::string Active(std::string_view statusColumn) {
  const std::string c(statusColumn);
  return "(" + c + " is null or " + c + " not in (4,8))";
}

std::string ReaderNumber(const db::Dialect& dialect) {
  if (IsOracle(dialect)) return "trim(to_char(ZLSLES,'09'))";
  return dialect.ZeroPadded("ZLSLES", 2);
}

std::string MinutesAsHhmm(const db::Dialect& dialect, std::string_view column,
                          std::string_view oracleText) {
  if (IsOracle(dialect)) return std::string(oracleText);
  const std::string c(column);
  // SQLite's printf turns NULL into zeros; keep it NULL as the other engines do.
  return "(CASE WHEN " + c + " IS NULL THEN NULL ELSE " +
         dialect.ZeroPadded("((" + dialect.IntDiv(c, "60") + "* 100)+" + dialect.Mod(c, "60") + ")",
                            4) +
         " END)";
}

std::string CalendarWindow(const db::Dialect& dialect) {
  if (IsOracle(dialect)) {
    return "KALDTM>=to_date(SYSDATE) and KALDTM<=to_date((SYSDATE+6)) and KALDTM=BAKDTM";
  }
  const std::string day = dialect.Date("KALDTM");
  return day + ">=" + dialect.Today() + " and " + day + "<=" + dialect.AddDays(dialect.Today(), 6) +
         " and " + day + "=" + dialect.Date("BAKDTM");
}

}  // namespace sstkez::terminal
