// SQLite queries and PostgreSQL results are read by the engines' own calls.
// Every value reads as the tool has always read it (the table holds what the
// earlier client library read for each value and output type), or fails
// where it failed; through a stream and through a lookup alike.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/client.h"
#include "support/test_db.h"

namespace sstkez::db {
namespace {

using namespace std::string_view_literals;

// A value as SQL and how it reads as text (Windows-1252), integer and
// double: the text, the number printed exactly, "NULL", or "error".
struct ValueCase {
  // Pasted unquoted into a statement, as a value of an INSERT for SQLite and as the select
  // expression for PostgreSQL, so a text value brings its own SQL quotes.
  std::string_view sql;
  // Compared over its full length. Being a string_view with the sv suffix, an entry can hold a NUL
  // byte: x'340032' must read as three bytes, not stop after the "4".
  std::string_view text;
  // Expected outcomes follow the value's text: SQLite's 3.0 reads as "3.0" and is an error here,
  // while PostgreSQL's 3.0::float8 arrives as "3" and is 3. Leading blanks are accepted, trailing
  // ones are not, and a number too large ends at 9223372036854775807.
  std::string_view integer;
  // Written as Exact prints it. For SQLite, a stored real shows the precision of its 15-digit
  // text: 1.0/3 reads as 0.333333333333333, and that text as a double prints 0.33333333333333298.
  std::string_view real;
};

// Stored without type affinity, so each keeps the storage class it is given.
constexpr ValueCase kSqliteValues[] = {
    {"NULL"sv, "NULL"sv, "NULL"sv, "NULL"sv},
    {"42"sv, "42"sv, "42"sv, "42"sv},
    {"-7"sv, "-7"sv, "-7"sv, "-7"sv},
    {"9223372036854775807"sv, "9223372036854775807"sv, "9223372036854775807"sv,
     "9.2233720368547758e+18"sv},
    {"0"sv, "0"sv, "0"sv, "0"sv},
    {"3.0"sv, "3.0"sv, "error"sv, "3"sv},
    {"-0.0"sv, "0.0"sv, "error"sv, "0"sv},
    {"-3.0"sv, "-3.0"sv, "error"sv, "-3"sv},
    {"999999999999999.0"sv, "999999999999999.0"sv, "error"sv, "999999999999999"sv},
    {"-123456789012345.0"sv, "-123456789012345.0"sv, "error"sv, "-123456789012345"sv},
    {"1e15"sv, "1.0e+15"sv, "error"sv, "1000000000000000"sv},
    {"1e16"sv, "1.0e+16"sv, "error"sv, "10000000000000000"sv},
    {"9007199254740993.0"sv, "9.00719925474099e+15"sv, "error"sv, "9007199254740990"sv},
    {"3.7"sv, "3.7"sv, "error"sv, "3.7000000000000002"sv},
    {"-0.5"sv, "-0.5"sv, "error"sv, "-0.5"sv},
    {"1e300"sv, "1.0e+300"sv, "error"sv, "1.0000000000000001e+300"sv},
    {"0.1+0.2"sv, "0.3"sv, "error"sv, "0.29999999999999999"sv},
    {"1.0/3"sv, "0.333333333333333"sv, "error"sv, "0.33333333333333298"sv},
    {"123456789.123456789"sv, "123456789.123457"sv, "error"sv, "123456789.123457"sv},
    {"'42abc'"sv, "42abc"sv, "error"sv, "error"sv},
    {"' 12'"sv, " 12"sv, "12"sv, "12"sv},
    {"'12 '"sv, "12 "sv, "error"sv, "error"sv},
    {"'\x09"
     "7'"sv,
     "\x09"
     "7"sv,
     "7"sv, "7"sv},
    {"''"sv, ""sv, "error"sv, "error"sv},
    {"'abc'"sv, "abc"sv, "error"sv, "error"sv},
    {"'3.5'"sv, "3.5"sv, "error"sv, "3.5"sv},
    {"'1e3'"sv, "1e3"sv, "error"sv, "1000"sv},
    {"'-0'"sv, "-0"sv, "0"sv, "-0"sv},
    {"'+5'"sv, "+5"sv, "5"sv, "5"sv},
    {"'3.'"sv, "3."sv, "error"sv, "3"sv},
    {"'.5'"sv, ".5"sv, "error"sv, "0.5"sv},
    {"'0x10'"sv, "0x10"sv, "error"sv, "16"sv},
    {"'nan'"sv, "nan"sv, "error"sv, "nan"sv},
    {"'1e999'"sv, "1e999"sv, "error"sv, "inf"sv},
    {"'99999999999999999999'"sv, "99999999999999999999"sv, "9223372036854775807"sv, "1e+20"sv},
    {"x'00ff41'"sv, "\x00?A"sv, "error"sv, "error"sv},
    {"x'3432'"sv, "42"sv, "42"sv, "42"sv},
    {"x'340032'"sv,
     "4\x00"
     "2"sv,
     "4"sv, "4"sv},
    {"x''"sv, ""sv, "error"sv, "error"sv},
    {"'2024-05-06'"sv, "2024-05-06"sv, "error"sv, "error"sv},
    {"'\xC3\x84nderung'"sv, "\xC4nderung"sv, "error"sv, "error"sv},
};

// PostgreSQL sends every value as text.
constexpr ValueCase kPostgresqlValues[] = {
    {"NULL::text"sv, "NULL"sv, "NULL"sv, "NULL"sv},
    {"42"sv, "42"sv, "42"sv, "42"sv},
    {"-7"sv, "-7"sv, "-7"sv, "-7"sv},
    {"9223372036854775807"sv, "9223372036854775807"sv, "9223372036854775807"sv,
     "9.2233720368547758e+18"sv},
    {"3.0::float8"sv, "3"sv, "3"sv, "3"sv},
    {"3.7::numeric"sv, "3.7"sv, "error"sv, "3.7000000000000002"sv},
    {"3.70::numeric"sv, "3.70"sv, "error"sv, "3.7000000000000002"sv},
    {"0.1::float8+0.2::float8"sv, "0.30000000000000004"sv, "error"sv, "0.30000000000000004"sv},
    {"1e300::float8"sv, "1e+300"sv, "error"sv, "1.0000000000000001e+300"sv},
    {"'NaN'::float8"sv, "NaN"sv, "error"sv, "nan"sv},
    {"'Infinity'::float8"sv, "Infinity"sv, "error"sv, "inf"sv},
    {"'42abc'"sv, "42abc"sv, "error"sv, "error"sv},
    {"' 12'"sv, " 12"sv, "12"sv, "12"sv},
    {"'12 '"sv, "12 "sv, "error"sv, "error"sv},
    {"''"sv, ""sv, "error"sv, "error"sv},
    {"'+5'"sv, "+5"sv, "5"sv, "5"sv},
    {"'0x10'"sv, "0x10"sv, "error"sv, "16"sv},
    {"'1e3'"sv, "1e3"sv, "error"sv, "1000"sv},
    {"'99999999999999999999'"sv, "99999999999999999999"sv, "9223372036854775807"sv, "1e+20"sv},
    {"true"sv, "t"sv, "1"sv, "error"sv},
    {"false"sv, "f"sv, "0"sv, "error"sv},
    {"'2024-05-06'::date"sv, "2024-05-06"sv, "error"sv, "error"sv},
    {"'-0'"sv, "-0"sv, "0"sv, "-0"sv},
    {"' 3.5'"sv, " 3.5"sv, "error"sv, "3.5"sv},
    {"'3.'"sv, "3."sv, "error"sv, "3"sv},
    {"'\xC3\x84nderung'"sv, "\xC4nderung"sv, "error"sv, "error"sv},
};

// Seventeen significant digits tell any two different doubles apart, so a deviation in the last
// bit shows: 0.1+0.2 gives 0.30000000000000004, but 0.3 gives 0.29999999999999999. It also keeps
// "-0", "inf" and "nan" visible, which a numeric comparison would blur.
std::string Exact(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// The first value of `sql` as the client layer reads it with `column` in
// `mode`.
std::string FirstByClient(Connection& connection, const std::string& sql, Column column, Mode mode,
                          const Binds& binds = {}) {
  Query query;
  // This text, like "none" and "?" below, occurs in neither table, so a statement that cannot be
  // prepared is not mistaken for an expected "error".
  if (!connection.Prepare(sql, {column}, binds, mode, query).ok()) return "not prepared";
  Row row;
  const Status status = query.ReadOne(binds, row);
  if (status.code() == kNoData) return "none";
  // A NULL may be reported through the status kNullNoIndicator. That one is let through, so that
  // the null flag below decides; any other failure counts as "error".
  if (!status.ok() && status.code() != kNullNoIndicator) return "error";
  // Must come before the switch, which would otherwise return the value field of a NULL as if it
  // had been read.
  if (row[0].null) return "NULL";
  switch (column.type) {
    case ColumnType::kText:
      return row[0].text;
    case ColumnType::kInt:
      return std::to_string(row[0].integer);
    case ColumnType::kDouble:
      return Exact(row[0].real);
  }
  return "?";
}

// Each table runs through both modes with the same expectations, so a difference between the two
// ways of reading fails in one of them.
constexpr Mode kModes[] = {Mode::kStream, Mode::kSmall};

// The database is written with plain SQLite calls and read back through the client layer, so only
// the reading is under test.
TEST(SqliteValuesTest, EveryValueReadsAsBefore) {
  sstkez::testing::TempDir dir;
  // Column v is declared without a type, which keeps SQLite from converting: '42abc' stays text
  // and 3.0 stays a real. Column n holds the index of the table entry, by which the loop below
  // finds the row again.
  std::string script = "create table t (n integer, v);";
  for (std::size_t i = 0; i < std::size(kSqliteValues); ++i) {
    script += "insert into t values (" + std::to_string(i) + ", " +
              std::string(kSqliteValues[i].sql) + ");";
  }
  sqlite3* db = nullptr;
  // The file's base name is the schema that the query names as qvsystem; Connect below gets only
  // the folder.
  ASSERT_EQ(sqlite3_open((dir.path() / "QVSYSTEM.db").string().c_str(), &db), SQLITE_OK);
  const int created = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
  // Closed before the result is checked, so the handle is released even if the script failed, and
  // the client opens the file with no other connection on it.
  sqlite3_close(db);
  ASSERT_EQ(created, SQLITE_OK);
  Connection connection;
  ASSERT_TRUE(connection.Connect("", "", "sqlite:" + dir.path().string()).ok());
  const std::string sql = "select v from qvsystem.t where n=:b0";
  for (const Mode mode : kModes) {
    for (std::size_t i = 0; i < std::size(kSqliteValues); ++i) {
      const ValueCase& c = kSqliteValues[i];
      SCOPED_TRACE(std::string(c.sql) + (mode == Mode::kStream ? " (stream)" : " (lookup)"));
      // The index goes in as a bind, so one SQL text serves all entries; entry 1 binds 1 and reads
      // the 42.
      const Binds n = {static_cast<long long>(i)};
      // The same stored value is read three times, each with a freshly prepared query that differs
      // only in the output type.
      EXPECT_EQ(FirstByClient(connection, sql, Text(0), mode, n), c.text);
      EXPECT_EQ(FirstByClient(connection, sql, Int(), mode, n), c.integer);
      EXPECT_EQ(FirstByClient(connection, sql, Double(), mode, n), c.real);
    }
  }
}

TEST(PostgresqlValuesTest, EveryValueReadsAsBefore) {
  const char* conninfo = std::getenv("SSTKEZ_TEST_PG");
  // An empty variable counts as unset. The skip leaves the test here, so nothing below runs
  // without a server.
  if (conninfo == nullptr || *conninfo == '\0') GTEST_SKIP() << "SSTKEZ_TEST_PG not set";
  Connection connection;
  ASSERT_TRUE(connection.Connect("", "", std::string("postgresql:") + conninfo).ok());
  for (const Mode mode : kModes) {
    for (const ValueCase& c : kPostgresqlValues) {
      SCOPED_TRACE(std::string(c.sql) + (mode == Mode::kStream ? " (stream)" : " (lookup)"));
      // No table is needed: the expression itself is the single result column, so its casts decide
      // the type the server formats as text, and there is nothing to bind.
      const std::string sql = "select " + std::string(c.sql);
      EXPECT_EQ(FirstByClient(connection, sql, Text(0), mode), c.text);
      EXPECT_EQ(FirstByClient(connection, sql, Int(), mode), c.integer);
      EXPECT_EQ(FirstByClient(connection, sql, Double(), mode), c.real);
    }
  }
}

}  // namespace
}  // namespace sstkez::db
