// Statement pieces shared by the terminal control files: the active-status
// rule, the reader number, minutes as HHMM and the seven-day calendar window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.h"
#include "export/frame.h"

namespace sstkez::terminal {

// "(C is null or C not in (4,8))": a row counts unless its status is 4 or 8.
std::string Active(std::string_view statusColumn);

// ZLSLES as two digits with a leading zero.
std::string ReaderNumber(const db::Dialect& dialect);

// Minutes after midnight in `column` as HHMM text (450 gives 0730); NULL stays
// NULL. `oracleText` is the statement text existing Oracle installations run.
std::string MinutesAsHhmm(const db::Dialect& dialect, std::string_view column,
                          std::string_view oracleText);

// Calendar days from today to today + 6 (engine's date), joined to the
// weekday table: KALDTM in the window and KALDTM = BAKDTM.
std::string CalendarWindow(const db::Dialect& dialect);

// True for the engine whose statement texts are fixed by existing
// installations; the others may add tie-breaking sort keys.
inline bool IsOracle(const db::Dialect& dialect) { return dialect.engine() == db::Engine::kOracle; }

// What tells a full writer and its update writer apart.
struct Variant {
  FileSpec spec;
  std::optional<std::string> controlArea;  // the update writer's selection
  const char* openMessage = nullptr;
  const char* fetchMessage = nullptr;
};

// The file of one cursor: `sql` is prepared with one text bind when the
// variant selects a control area, opened, and `next` turns each of its rows
// into a record line (returning the fetch status).
int WriteCursorFile(ExportContext& ctx, const Variant& v, const std::string& sql,
                    std::vector<db::Column> columns,
                    const std::function<db::Status(db::Query&, std::string& line)>& next);

}  // namespace sstkez::terminal
