// Local dates relative to today, for fixtures and the records expected from
// them.
#pragma once

#include <ctime>
#include <string>

namespace sstkez::testing {

// One day in the forms the fixtures and records use.
struct TestDay {
  std::string sql;      // 'YYYY-MM-DD' with quotes, for INSERTs
  std::string dotted;   // DD.MM.YYYY
  std::string compact;  // YYYYMMDD
};

namespace detail {
inline TestDay Make(int monthsBack, bool monthStart, int dayOffset) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  if (monthStart) t.tm_mday = 1;
  t.tm_mon -= monthsBack;
  t.tm_mday += dayOffset;
  t.tm_hour = 12;  // safe against DST shifts
  std::mktime(&t);
  char sql[16], dotted[16], compact[16];
  std::strftime(sql, sizeof sql, "'%Y-%m-%d'", &t);
  std::strftime(dotted, sizeof dotted, "%d.%m.%Y", &t);
  std::strftime(compact, sizeof compact, "%Y%m%d", &t);
  return {sql, dotted, compact};
}
}  // namespace detail

// Today plus `offset` days.
inline TestDay Day(int offset) { return detail::Make(0, false, offset); }

// The first day of the month `monthsBack` months before the current one, plus
// `offset` days.
inline TestDay MonthStart(int monthsBack, int offset = 0) {
  return detail::Make(monthsBack, true, offset);
}

// `day` at `time` ("HH:MM:SS"), quoted for INSERTs: the second text form of
// dates on SQLite.
inline std::string At(const TestDay& day, const char* time) {
  return day.sql.substr(0, day.sql.size() - 1) + " " + time + "'";
}

// `text` filled with blanks to `width`.
inline std::string Pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace sstkez::testing
