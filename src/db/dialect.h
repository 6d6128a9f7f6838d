// What differs between the engines' SQL. Each statement is written once and
// takes these pieces from the connection's dialect.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace sstkez::db {

enum class Engine { kSqlite, kPostgresql, kOracle };

// Plain identifier: a letter, then letters, digits, "_", "$", "#"; at most 30
// characters. Only such names are ever put into SQL.
bool IsPlainIdentifier(std::string_view name);

class Dialect {
 public:
  // `reference`: the reference mode, in which every capability below that
  // serves speed is off, so that each row runs the one-by-one statements
  // as on Oracle; the rows and bytes must not change.
  explicit Dialect(Engine engine, bool reference = false)
      : engine_(engine), reference_(reference) {}
  Engine engine() const { return engine_; }
  bool Reference() const { return reference_; }

  // Whether per-row lookups may be sent as one statement per batch of rows
  // (keyed lists, joined or merged cursors) and their answers kept for later
  // rows. Oracle sessions keep the statements existing installations run,
  // one row at a time, and so does the reference mode.
  bool BatchesLookups() const { return engine_ != Engine::kOracle && !reference_; }
  // Whether a full file's per-person lookups are better joined into its
  // cursor than sent per batch: a server hashes each looked-up table once
  // where a batch costs a round trip and an index probe per key; SQLite
  // probes its indexes in-process faster than it builds the joined rows.
  // Never in the reference mode.
  bool JoinsLookups() const { return engine_ == Engine::kPostgresql && !reference_; }
  // Whether statements may be rewritten for the engine's planner where the
  // rewrite gives the same rows: joins in another order, a date column left
  // bare so that an index on it serves (SQLite). Oracle and the reference
  // mode keep the statements' own form, with dates compared as Date() has
  // them.
  bool RewritesForPlanner() const { return engine_ != Engine::kOracle && !reference_; }

  // A batch lookup's key condition on `column` for up to `keys` keys: an IN
  // list of :b0 to :b<keys-1>, or on PostgreSQL `column = any(:b0)`, one
  // array of the keys (KeyArray) in the column's own type.
  std::string KeyList(std::string_view column, std::size_t keys) const;
  // Whether KeyList binds one array (KeyArray) instead of one value per key.
  bool BindsKeyArray() const { return engine_ == Engine::kPostgresql; }
  // The array literal of `keys` for KeyList.
  static std::string KeyArray(std::span<const std::string> keys);

  // Whether statements are sent as the texts existing installations run
  // (Oracle). The other engines get texts written for their planners, which
  // give the same rows.
  bool RunsInstalledTexts() const { return engine_ == Engine::kOracle; }

  // The join that keeps the tables in the order they are written, so that a
  // statement drives from its first table whatever indexes and statistics an
  // installation has: SQLite's planner keeps the order of a CROSS JOIN, which
  // takes an ON clause as a JOIN does ("cross join"; "join" on the other
  // engines and without RewritesForPlanner).
  std::string JoinInOrder() const;

  // The text column `column` as an operand that no index serves, where an
  // index on it would be chosen over a better one for want of statistics:
  // SQLite's "+column" (which also drops the column's text affinity: a text
  // column compared with a text bind compares the same). The column itself on
  // the other engines and without RewritesForPlanner.
  std::string Unindexed(std::string_view column) const;

  // A date or timestamp column as the engine compares it. SQLite stores dates
  // as text in two forms; datetime() brings both to one.
  std::string Date(std::string_view column) const;

  // The date or timestamp column `column`, left bare so that an index on it
  // serves, at or after, at or before, or on the date or timestamp `bound`,
  // as Date(column) compares. SQLite compares the stored text: a bound at
  // midnight is taken as its day, which both text forms of that day reach
  // (without RewritesForPlanner: Date(column) with the bound's datetime()).
  std::string DateFrom(std::string_view column, std::string_view bound) const;
  std::string DateUntil(std::string_view column, std::string_view bound) const;
  std::string DateOn(std::string_view column, std::string_view bound) const;

  // The current date without time of day, and the current date and time
  // (engine's clock, local time).
  std::string Today() const;
  std::string Now() const;
  // Today as Today(), spelled "trunc(SYSDATE)" on Oracle (the statements of
  // existing installations use both spellings).
  std::string TodaySysdate() const;
  // Today as Today(), spelled "trunc(CURRENT_DATE)" on Oracle (as the MDT
  // statement of existing installations has it).
  std::string TodayCurrentDate() const;

  // The day column `column` lies from today to today + `lastDay` (engine's
  // date), both included. SQLite compares the column bare, with bounds right
  // for both text forms, so that an index on it serves (without
  // RewritesForPlanner: Date(column) with Today() and AddDays()).
  std::string DayWindow(std::string_view column, int lastDay) const;

  // The date columns `column` and `lookedUp` hold the same date and time.
  // SQLite compares `lookedUp` bare with both text forms of `column`, so that
  // an index on `lookedUp` serves, and keeps datetime() for the exact match
  // (without RewritesForPlanner: datetime() of both alone).
  std::string SameDate(std::string_view column, std::string_view lookedUp) const;

  // `expr` plus `days` days (days may be negative).
  std::string AddDays(std::string_view expr, int days) const;

  // The first day of the month `months` months before the current month, at
  // the current time of day.
  std::string MonthStartAtNow(int monthsBack) const;

  // A date formatted with an Oracle-style mask built of yyyy, mm, dd, hh24,
  // mi, ss (any case) and literal characters such as "." and " ".
  std::string DateText(std::string_view expr, std::string_view mask) const;

  // The four-digit year of a date as a number.
  std::string Year(std::string_view expr) const;

  // A non-negative integer as text zero-filled to the length of `mask`, an
  // Oracle number mask such as "09" or "0000" (Oracle uses the mask itself).
  std::string ZeroPadded(std::string_view expr, std::string_view mask) const;

  // Minutes after midnight in `column` as HHMM text (450 gives 0730, 1440
  // gives 2400); NULL stays NULL. `scaledTrunc` spells Oracle's truncation
  // with an explicit scale of 0.
  std::string MinutesAsHhmm(std::string_view column, bool scaledTrunc = false) const;

  // Sort keys appended after a statement's own order so that rows equal in
  // it come in the same order on every engine. Oracle statements keep the
  // order existing installations run ("").
  std::string TieBreak(std::string_view keys) const;

  // Integer division and remainder of integers.
  std::string IntDiv(std::string_view a, std::string_view b) const;
  std::string Mod(std::string_view a, std::string_view b) const;

  // Appended to an ascending sort key so that NULLs come last, as Oracle and
  // PostgreSQL sort them anyway ("" there; SQLite sorts them first).
  std::string NullsLast() const;

  // The statement that makes `schema` current (Oracle and PostgreSQL).
  // REQUIRES: IsPlainIdentifier(schema).
  std::string SetSchemaStatement(std::string_view schema) const;

  // A batch lookup of the latest rows per key: for the keys bound as KeyList
  // binds them, the rows of `table` whose date column `date` (compared as
  // Date() compares it) is their key's latest before `limit`, both among the
  // rows that meet `filter` (a condition on unqualified columns of `table`,
  // or empty). Selects the key column `key`, then `columns` (expressions on
  // unqualified columns). Each key's latest date is read through the index,
  // then its rows. `limit` is a full timestamp (Today(), Now()).
  std::string LatestPerKey(std::string_view columns, std::string_view table, std::string_view key,
                           std::string_view date, std::string_view limit, std::string_view filter,
                           std::size_t keys) const;

 private:
  // SQLite's bare date comparisons, which only the planner's rewrites use.
  bool BareSqliteDates() const { return engine_ == Engine::kSqlite && RewritesForPlanner(); }

  Engine engine_;
  bool reference_;
};

}  // namespace sstkez::db
