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

int WriteCursorFile(ExportContext& ctx, const Variant& v, const std::string& sql,
                    std::vector<db::Column> columns,
                    const std::function<db::Status(db::Query&, std::string& line)>& next) {
  return RunFile(ctx, v.spec, [&](OutputFile& out) {
    db::Query query;
    db::Status status = ctx.db().Prepare(
        sql, std::move(columns),
        v.controlArea ? std::vector<db::BindValue>{std::string()} : std::vector<db::BindValue>{},
        db::Mode::kStream, query);
    if (status == db::kOk) status = v.controlArea ? query.Open({*v.controlArea}) : query.Open();
    return WriteCursor(
        ctx, out, status, v.openMessage, [&](std::string& line) { return next(query, line); },
        v.fetchMessage);
  });
}

}  // namespace sstkez::terminal
