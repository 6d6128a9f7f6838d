#include "db/dialect.h"

#include <cctype>

#include "base/text.h"

namespace sstkez::db {

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 30) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false;
    if (!std::isalnum(u) && c != '_' && c != '$' && c != '#') return false;
  }
  return true;
}

std::string Dialect::Date(std::string_view column) const {
  if (engine_ == Engine::kSqlite) return "datetime(" + std::string(column) + ")";
  return std::string(column);
}

namespace {

// `expr` as SQLite's datetime() text; left as it is when it is one call of
// datetime() already.
std::string AsDateTime(const std::string& expr) {
  const std::string call = "datetime(";
  if (expr.rfind(call, 0) == 0 && expr.back() == ')') {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = call.size() - 1; i < expr.size(); ++i) {
      const char c = expr[i];
      if (c == '\'') quoted = !quoted;
      if (quoted) continue;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) {
        if (i + 1 == expr.size()) return expr;
        break;
      }
    }
  }
  return "datetime(" + expr + ")";
}

}  // namespace

std::string Dialect::DateFrom(std::string_view column, std::string_view bound) const {
  const std::string c(column), b(bound);
  if (engine_ != Engine::kSqlite) return c + " >= " + b;
  if (!BareSqliteDates()) return Date(column) + " >= " + AsDateTime(b);
  // 'D' and 'D 00:00:00' both sort at or after 'D'; any later time of day
  // is compared in full.
  return c + " >= replace(" + AsDateTime(b) + ",' 00:00:00','')";
}

std::string Dialect::DateUntil(std::string_view column, std::string_view bound) const {
  const std::string c(column), b(bound);
  if (engine_ != Engine::kSqlite) return c + " <= " + b;
  if (!BareSqliteDates()) return Date(column) + " <= " + AsDateTime(b);
  // 'D' sorts before 'D HH:MM:SS', as midnight lies at or before any time.
  return c + " <= " + AsDateTime(b);
}

std::string Dialect::DateOn(std::string_view column, std::string_view bound) const {
  const std::string c(column), b(bound);
  if (engine_ != Engine::kSqlite) return c + " = " + b;
  if (!BareSqliteDates()) return Date(column) + " = " + AsDateTime(b);
  // Appended piece by piece: GCC 12 at -O3 wrongly reports a restrict
  // overlap for "(" + temporary.
  std::string on = "(";
  on += DateFrom(column, bound);
  on += " and ";
  on += DateUntil(column, bound);
  on += ")";
  return on;
}

std::string Dialect::Today() const {
  switch (engine_) {
    case Engine::kSqlite:
      return "datetime('now','localtime','start of day')";
    case Engine::kPostgresql:
      return "CAST(CURRENT_DATE AS TIMESTAMP)";
    case Engine::kOracle:
      break;
  }
  return "trunc(sysdate)";
}

std::string Dialect::JoinInOrder() const {
  return engine_ == Engine::kSqlite && RewritesForPlanner() ? "cross join" : "join";
}

std::string Dialect::Unindexed(std::string_view column) const {
  const std::string c(column);
  return engine_ == Engine::kSqlite && RewritesForPlanner() ? "+" + c : c;
}

std::string Dialect::TodaySysdate() const {
  return engine_ == Engine::kOracle ? "trunc(SYSDATE)" : Today();
}

std::string Dialect::TodayCurrentDate() const {
  return engine_ == Engine::kOracle ? "trunc(CURRENT_DATE)" : Today();
}

std::string Dialect::DayWindow(std::string_view column, int lastDay) const {
  const std::string c(column);
  if (engine_ == Engine::kOracle) {
    return Format("%s>=to_date(SYSDATE) and %s<=to_date((SYSDATE%+d))", c.c_str(), c.c_str(),
                  lastDay);
  }
  if (engine_ == Engine::kSqlite && !BareSqliteDates()) {
    const std::string day = Date(column);
    return day + ">=" + Today() + " and " + day + "<=" + AddDays(Today(), lastDay);
  }
  if (engine_ == Engine::kSqlite) {
    // 'D' and 'D 00:00:00' both sort at or after 'D'; the last day's
    // 'D HH:MM:SS' after its midnight, as datetime() has it.
    return Format(
        "%s>=date('now','localtime') and %s<=datetime('now','localtime','start of day',"
        "'%+d days')",
        c.c_str(), c.c_str(), lastDay);
  }
  return c + ">=" + Today() + " and " + c + "<=" + AddDays(Today(), lastDay);
}

std::string Dialect::SameDate(std::string_view column, std::string_view lookedUp) const {
  const std::string a(column), b(lookedUp);
  if (engine_ != Engine::kSqlite) return a + "=" + b;
  if (!BareSqliteDates()) return Date(column) + "=" + Date(lookedUp);
  return b + " in (date(" + a + "),datetime(" + a + ")) and datetime(" + a + ")=datetime(" + b +
         ")";
}

std::string Dialect::Now() const {
  switch (engine_) {
    case Engine::kSqlite:
      return "datetime('now','localtime')";
    case Engine::kPostgresql:
      return "LOCALTIMESTAMP";
    case Engine::kOracle:
      break;
  }
  return "sysdate";
}

std::string Dialect::AddDays(std::string_view expr, int days) const {
  switch (engine_) {
    case Engine::kSqlite:
      return Format("datetime(%.*s,'%+d days')", static_cast<int>(expr.size()), expr.data(), days);
    case Engine::kPostgresql:
      return Format("(%.*s + (%d) * INTERVAL '1 day')", static_cast<int>(expr.size()), expr.data(),
                    days);
    case Engine::kOracle:
      break;
  }
  return Format("(%.*s%+d)", static_cast<int>(expr.size()), expr.data(), days);
}

std::string Dialect::MonthStartAtNow(int monthsBack) const {
  switch (engine_) {
    case Engine::kSqlite:
      return Format(
          "datetime(date('now','localtime','start of month','-%d months') || ' ' || "
          "time('now','localtime'))",
          monthsBack);
    case Engine::kPostgresql:
      return Format(
          "(date_trunc('month', LOCALTIMESTAMP - INTERVAL '%d months') + "
          "(LOCALTIMESTAMP - date_trunc('day', LOCALTIMESTAMP)))",
          monthsBack);
    case Engine::kOracle:
      break;
  }
  return Format("last_day(add_months(CURRENT_DATE, -%d)) + 1", monthsBack + 1);
}

std::string Dialect::DateText(std::string_view expr, std::string_view mask) const {
  const std::string e(expr);
  if (engine_ != Engine::kSqlite) return "to_char(" + e + ",'" + std::string(mask) + "')";
  std::string fmt;
  for (std::size_t i = 0; i < mask.size();) {
    auto starts = [&](std::string_view token) {
      if (mask.size() - i < token.size()) return false;
      for (std::size_t k = 0; k < token.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(mask[i + k])) != token[k]) return false;
      }
      return true;
    };
    if (starts("yyyy")) {
      fmt += "%Y";
      i += 4;
    } else if (starts("hh24")) {
      fmt += "%H";
      i += 4;
    } else if (starts("mm")) {
      fmt += "%m";
      i += 2;
    } else if (starts("dd")) {
      fmt += "%d";
      i += 2;
    } else if (starts("mi")) {
      fmt += "%M";
      i += 2;
    } else if (starts("ss")) {
      fmt += "%S";
      i += 2;
    } else {
      fmt += mask[i] == '%' ? std::string("%%") : std::string(1, mask[i]);
      ++i;
    }
  }
  return "strftime('" + fmt + "'," + e + ")";
}

std::string Dialect::Year(std::string_view expr) const {
  const std::string e(expr);
  switch (engine_) {
    case Engine::kSqlite:
      return "CAST(strftime('%Y'," + e + ") AS INTEGER)";
    case Engine::kPostgresql:
      return "CAST(EXTRACT(YEAR FROM " + e + ") AS INTEGER)";
    case Engine::kOracle:
      break;
  }
  return "to_number(to_char(" + e + ",'YYYY'))";
}

std::string Dialect::NullsLast() const { return engine_ == Engine::kSqlite ? " nulls last" : ""; }

std::string Dialect::ZeroPadded(std::string_view expr, std::string_view mask) const {
  const std::string e(expr);
  const int digits = static_cast<int>(mask.size());
  switch (engine_) {
    case Engine::kSqlite:
      return Format("printf('%%0%dd',%s)", digits, e.c_str());
    case Engine::kPostgresql:
      return "trim(to_char(" + e + ",'" + std::string(mask.size(), '0') + "'))";
    case Engine::kOracle:
      break;
  }
  return "trim(to_char(" + e + ",'" + std::string(mask) + "'))";
}

std::string Dialect::MinutesAsHhmm(std::string_view column, bool scaledTrunc) const {
  const std::string c(column);
  if (engine_ == Engine::kOracle) {
    return "trim(to_char(((TRUNC((" + c + "/60)" + (scaledTrunc ? ",0" : "") + ")* 100)+MOD(" + c +
           ",60)),'0000'))";
  }
  // SQLite's printf turns NULL into zeros; keep it NULL as the other engines do.
  return "(CASE WHEN " + c + " IS NULL THEN NULL ELSE " +
         ZeroPadded("((" + IntDiv(c, "60") + "* 100)+" + Mod(c, "60") + ")", "0000") + " END)";
}

std::string Dialect::TieBreak(std::string_view keys) const {
  return engine_ == Engine::kOracle ? std::string() : std::string(keys);
}

std::string Dialect::IntDiv(std::string_view a, std::string_view b) const {
  const std::string x(a), y(b);
  if (engine_ == Engine::kOracle) return "TRUNC((" + x + "/" + y + "))";
  return "(CAST(" + x + " AS INTEGER) / CAST(" + y + " AS INTEGER))";
}

std::string Dialect::Mod(std::string_view a, std::string_view b) const {
  const std::string x(a), y(b);
  if (engine_ == Engine::kSqlite) return "(" + x + " % " + y + ")";
  return "MOD(" + x + "," + y + ")";
}

std::string Dialect::SetSchemaStatement(std::string_view schema) const {
  if (engine_ == Engine::kPostgresql) return "SET search_path TO " + std::string(schema);
  return "ALTER SESSION SET CURRENT_SCHEMA=" + std::string(schema);
}

std::string Dialect::KeyList(std::string_view column, std::size_t keys) const {
  const std::string c(column);
  if (BindsKeyArray()) return c + " = any(:b0)";
  std::string list;
  for (std::size_t i = 0; i < keys; ++i) list += Format("%s:b%zu", i > 0 ? "," : "", i);
  return c + " in (" + list + ")";
}

std::string Dialect::KeyArray(std::span<const std::string> keys) {
  // Every element quoted; within quotes only '"' and '\' need a backslash.
  std::string array = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) array += ',';
    array += '"';
    for (char c : keys[i]) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
  }
  return array + "}";
}

std::string Dialect::LatestPerKey(std::string_view columns, std::string_view table,
                                  std::string_view key, std::string_view date,
                                  std::string_view limit, std::string_view filter,
                                  std::size_t keys) const {
  const std::string k(key), t(table), cols(columns), lim(limit);
  const std::string also = filter.empty() ? "" : " and " + std::string(filter);
  const std::string day = Date(date);
  std::string list;
  for (std::size_t i = 0; i < keys; ++i) {
    list += Format("%s(:b%zu)", i > 0 ? "," : "", i);
  }
  if (engine_ == Engine::kSqlite) {
    // The two text forms sort as their times do (a day's "YYYY-MM-DD" just
    // before its "YYYY-MM-DD 00:00:00"), so the bare column serves the
    // index: the latest text is the latest time, a midnight limit is taken
    // as its day, and the latest rows are found in every form of their time
    // by one range from the short form to the long one. Another text that
    // sorts inside the range only adds a row, which leaves the key to its
    // own statement. The limit on the keys keeps SQLite from building a
    // Bloom filter over the whole table for the join.
    const std::string c(date);
    const std::string last = "x.sstkez_last";
    const std::string bound = "(case when substr(" + lim + ",12)='00:00:00' then substr(" + lim +
                              ",1,10) else " + lim + " end)";
    return "select " + k + " ," + cols +
           "  from (select distinct v.column1 sstkez_key ,(select max(" + c + ")  from " + t +
           "  where " + k + "=v.column1" + also + " and " + c + "<" + bound +
           ") sstkez_last  from (values " + list + ") v limit " + std::to_string(keys) +
           ") x cross join " + t + "  where " + k + "=x.sstkez_key" + also + " and " + c +
           " between (case when substr(" + last + ",12)='00:00:00' then substr(" + last +
           ",1,10) else " + last + " end) and (case when length(" + last + ")=10 then " + last +
           "||' 00:00:00' else " + last + " end)";
  }
  // The keys arrive as one array of text, as the values of a VALUES list
  // would be typed.
  return "select " + k + " ," + cols +
         "  from (select distinct v.column1 sstkez_key ,(select max(" + day + ")  from " + t +
         "  where " + k + "=v.column1" + also + " and " + day + "<" + lim +
         ") sstkez_day  from (select unnest(CAST(:b0 AS text[])) column1) v) x ," + t + "  where " +
         k + "=x.sstkez_key" + also + " and " + day + "=x.sstkez_day";
}

}  // namespace sstkez::db
