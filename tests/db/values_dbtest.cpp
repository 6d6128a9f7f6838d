// SQLite queries and PostgreSQL cursors are read by the engines' own calls;
// every value must read exactly as SOCI's into-vectors read it, or fail where
// they fail.
#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "db/client.h"
#include "db/encoding.h"
#include "support/test_db.h"

namespace sstkez::db {
namespace {

// Stored without type affinity, so each keeps the storage class it is given.
constexpr const char* kValues[] = {
    "NULL",
    "42",
    "-7",
    "9223372036854775807",
    "0",
    "3.0",
    "-0.0",
    "-3.0",
    "999999999999999.0",
    "-123456789012345.0",
    "1e15",
    "1e16",
    "9007199254740993.0",
    "3.7",
    "-0.5",
    "1e300",
    "0.1+0.2",
    "1.0/3",
    "123456789.123456789",
    "'42abc'",
    "' 12'",
    "'12 '",
    "'\t7'",
    "''",
    "'abc'",
    "'3.5'",
    "'1e3'",
    "'-0'",
    "'+5'",
    "'3.'",
    "'.5'",
    "'0x10'",
    "'nan'",
    "'1e999'",
    "'99999999999999999999'",
    "x'00ff41'",
    "x'3432'",
    "x'340032'",
    "x''",
    "'2024-05-06'",
    "'\xC3\x84nderung'",
};

// One value as read: its text (numbers printed exactly) or "NULL"; a read
// that fails shows as "error". Later values are read on the same connection.
std::string Shown(bool null, const std::string& text) { return null ? "NULL" : text; }

std::string Exact(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// The first value of `st`'s result as SOCI reads it into vectors of T.
template <class T>
std::string FirstBySoci(soci::session& session, const std::string& sql) {
  std::vector<T> out(64);
  std::vector<soci::indicator> ind(64);
  try {
    soci::statement st = (session.prepare << sql, soci::into(out, ind));
    if (!st.execute(true)) return "none";
  } catch (const soci::soci_error&) {
    return "error";
  }
  if constexpr (std::is_same_v<T, std::string>) {
    return Shown(ind[0] == soci::i_null, Utf8ToCp1252(out[0]));
  } else if constexpr (std::is_same_v<T, long long>) {
    return Shown(ind[0] == soci::i_null, std::to_string(out[0]));
  } else {
    return Shown(ind[0] == soci::i_null, Exact(out[0]));
  }
}

// The first value of `sql` as the client layer reads it with `column`.
std::string FirstByClient(Connection& connection, const std::string& sql, Column column,
                          const Binds& binds = {}) {
  Query query;
  if (!connection.Prepare(sql, {column}, binds, Mode::kStream, query).ok()) return "not prepared";
  Row row;
  const Status status = query.ReadOne(binds, row);
  if (status.code() == kNoData) return "none";
  if (!status.ok()) return "error";
  switch (column.type) {
    case ColumnType::kText:
      return Shown(row[0].null, row[0].text);
    case ColumnType::kInt:
      return Shown(row[0].null, std::to_string(row[0].integer));
    case ColumnType::kDouble:
      return Shown(row[0].null, Exact(row[0].real));
  }
  return "?";
}

class SqliteValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_.path() / "QVSYSTEM.db").string();
    soci::session session(*soci::factory_sqlite3(), "db=" + path_);
    session << "create table t (n integer, v)";
    for (std::size_t i = 0; i < std::size(kValues); ++i) {
      session << "insert into t values (" + std::to_string(i) + ", " + kValues[i] + ")";
    }
  }

  sstkez::testing::TempDir dir_;
  std::string path_;
};

TEST_F(SqliteValuesTest, EveryValueReadsAsThroughSoci) {
  Connection connection;
  ASSERT_TRUE(connection.Connect("", "", "sqlite:" + dir_.path().string()).ok());
  for (std::size_t i = 0; i < std::size(kValues); ++i) {
    SCOPED_TRACE(kValues[i]);
    const auto n = static_cast<long long>(i);
    const std::string ours = "select v from qvsystem.t where n=:b0";
    const std::string theirs = "select v from t where n=" + std::to_string(n);
    soci::session session(*soci::factory_sqlite3(), "db=" + path_);
    EXPECT_EQ(FirstByClient(connection, ours, Text(0), {n}),
              FirstBySoci<std::string>(session, theirs));
    EXPECT_EQ(FirstByClient(connection, ours, Int(), {n}), FirstBySoci<long long>(session, theirs));
    EXPECT_EQ(FirstByClient(connection, ours, Double(), {n}), FirstBySoci<double>(session, theirs));
  }
}

// PostgreSQL sends every value as text; a cursor's batches are read from it.
constexpr const char* kPostgresqlValues[] = {
    "NULL::text",
    "42",
    "-7",
    "9223372036854775807",
    "3.0::float8",
    "3.7::numeric",
    "3.70::numeric",
    "0.1::float8+0.2::float8",
    "1e300::float8",
    "'NaN'::float8",
    "'Infinity'::float8",
    "'42abc'",
    "' 12'",
    "'12 '",
    "''",
    "'+5'",
    "'0x10'",
    "'1e3'",
    "'99999999999999999999'",
    "true",
    "false",
    "'2024-05-06'::date",
    "'-0'",
    "' 3.5'",
    "'3.'",
    "'\xC3\x84nderung'",
};

TEST(PostgresqlValuesTest, EveryValueReadsAsThroughSoci) {
  const char* conninfo = std::getenv("SSTKEZ_TEST_PG");
  if (conninfo == nullptr || *conninfo == '\0') GTEST_SKIP() << "SSTKEZ_TEST_PG not set";
  Connection connection;
  ASSERT_TRUE(connection.Connect("", "", std::string("postgresql:") + conninfo).ok());
  soci::session session(*soci::factory_postgresql(), conninfo);
  for (const char* value : kPostgresqlValues) {
    SCOPED_TRACE(value);
    const std::string sql = std::string("select ") + value;
    EXPECT_EQ(FirstByClient(connection, sql, Text(0)), FirstBySoci<std::string>(session, sql));
    EXPECT_EQ(FirstByClient(connection, sql, Int()), FirstBySoci<long long>(session, sql));
    EXPECT_EQ(FirstByClient(connection, sql, Double()), FirstBySoci<double>(session, sql));
  }
}

}  // namespace
}  // namespace sstkez::db
