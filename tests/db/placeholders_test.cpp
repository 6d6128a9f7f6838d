#include "db/placeholders.h"

#include <gtest/gtest.h>

namespace sstkez::db {
namespace {

TEST(PlaceholdersTest, NamesBecomePositions) {
  struct Case {
    const char* sql;
    const char* question;
    const char* dollar;
  };
  const Case cases[] = {
      {"select a from t where b = :b0 and c = :b1", "select a from t where b = ? and c = ?",
       "select a from t where b = $1 and c = $2"},
      // The same name twice is two positions, as the binds are given twice.
      {"x = :p or y = :p", "x = ? or y = ?", "x = $1 or y = $2"},
      // Quoted texts and names keep their colons.
      {"select ':b0', \"a:b\" from t where c = :c", "select ':b0', \"a:b\" from t where c = ?",
       "select ':b0', \"a:b\" from t where c = $1"},
      // A cast is no placeholder; a lone colon neither.
      {"select a::int from t where b = :b0 and c = ': '",
       "select a::int from t where b = ? and c = ': '",
       "select a::int from t where b = $1 and c = ': '"},
      {"select 1 :", "select 1 :", "select 1 :"},
      {"select :_x9, :b0", "select ?, ?", "select $1, $2"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(PositionalPlaceholders(c.sql, PlaceholderStyle::kQuestionMark), c.question);
    EXPECT_EQ(PositionalPlaceholders(c.sql, PlaceholderStyle::kDollarNumber), c.dollar);
  }
}

}  // namespace
}  // namespace sstkez::db
