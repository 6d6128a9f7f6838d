// SQLite's plans of every file type's cursor statement, full and update file,
// must not hinge on indexes or statistics an installation may lack. Without
// statistics the planner knows only the schema, so the fixture's empty tables
// give the plan a large installation gets. With the lookup indexes and
// without those on QVS301ASW(ASWMND) and QVS382BVF(BVFBIS), no statement may
// read the calendar days whole, nor read badges in any loop but its
// outermost one, whole or all of a tenant's: either multiplies the rows of
// everything around it (MDT once ran for minutes instead of seconds so).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "files/file_types.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

using testing::ReadFixture;
using testing::TempDir;

// The fixture's index script without the lines naming any of `left`.
std::string IndexesWithout(const std::string& fixture, const std::vector<std::string>& left) {
  std::string kept, line;
  const std::string script = ReadFixture(fixture);
  for (std::size_t start = 0; start < script.size();) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    line = script.substr(start, end - start);
    bool drop = false;
    for (const std::string& name : left) drop = drop || line.find(name) != std::string::npos;
    if (!drop) kept += line + "\n";
    start = end + 1;
  }
  return kept;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

void CreateFile(const std::string& path, const std::string& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
  Exec(db, script);
  sqlite3_close(db);
}

// The plan's lines in order, each a loop ("SCAN ...", "SEARCH ...") or
// another step; "error: ..." when the statement does not prepare.
std::vector<std::string> Plan(sqlite3* db, const std::string& sql) {
  std::vector<std::string> lines;
  sqlite3_stmt* stmt = nullptr;
  const std::string explain = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db, explain.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return {std::string("error: ") + sqlite3_errmsg(db)};
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
  }
  sqlite3_finalize(stmt);
  return lines;
}

// How many indexes named `name` the two attached files hold.
int IndexCount(sqlite3* db, const std::string& name) {
  sqlite3_stmt* stmt = nullptr;
  const char* sql =
      "SELECT count(*) FROM (SELECT 1 FROM qvsystem.sqlite_master WHERE type='index' AND name=?1 "
      "UNION ALL SELECT 1 FROM M001.sqlite_master WHERE type='index' AND name=?1)";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return -1;
  sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return count;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsLoop(const std::string& line) {
  return line.rfind("SCAN ", 0) == 0 || line.rfind("SEARCH ", 0) == 0;
}

// Why a plan line reads too much, or "" when it does not. `outermost`: the
// plan's first loop.
std::string Fault(const std::string& line, bool outermost) {
  const std::string u = Upper(line);
  if (u.rfind("SCAN QVSYSTEM.QVS133BAK", 0) == 0) return "reads the calendar days whole";
  if (outermost) return "";
  if (u.rfind("SCAN QVSYSTEM.QVS301ASW", 0) == 0) return "reads every badge in an inner loop";
  if (u.rfind("SEARCH QVSYSTEM.QVS301ASW", 0) == 0 && u.find("(ASWMND=?") != std::string::npos) {
    return "reads all the tenant's badges in an inner loop";
  }
  return "";
}

struct IndexCase {
  const char* name;
  std::vector<std::string> left;  // index names the installation lacks
};

TEST(SqlitePlansTest, NoCursorHingesOnIndexesOrStatistics) {
  const IndexCase cases[] = {
      {"every lookup index, no statistics", {}},
      {"without the tenant and absence-end indexes, no statistics",
       {"QVS301ASW_MND", "QVS382BVF_BIS"}},
  };
  const db::Dialect dialect(db::Engine::kSqlite);
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string system = (dir.path() / "QVSYSTEM.db").string();
    const std::string tenant = (dir.path() / "M001.db").string();
    CreateFile(system,
               ReadFixture("ddl_system.sql") + IndexesWithout("indexes_system.sql", c.left));
    CreateFile(tenant,
               ReadFixture("ddl_tenant.sql") + IndexesWithout("indexes_tenant.sql", c.left));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    Exec(db, "ATTACH DATABASE '" + system + "' AS qvsystem");
    Exec(db, "ATTACH DATABASE '" + tenant + "' AS M001");
    // The fixture has each index the case leaves out, and the files lack it.
    for (const std::string& index : c.left) {
      EXPECT_NE((ReadFixture("indexes_system.sql") + ReadFixture("indexes_tenant.sql")).find(index),
                std::string::npos)
          << index;
      EXPECT_EQ(IndexCount(db, index), 0) << index;
    }
    for (const FileType* type : FileTypes()) {
      for (const bool selective : {false, true}) {
        if (selective && type->update == nullptr) continue;
        const std::string sql = type->cursor.sql(dialect, "M001", selective);
        const std::vector<std::string> plan = Plan(db, sql);
        ASSERT_FALSE(plan.empty()) << type->code;
        ASSERT_NE(plan[0].rfind("error: ", 0), 0u) << type->code << ": " << plan[0];
        bool outermost = true;
        for (const std::string& line : plan) {
          if (!IsLoop(line)) continue;
          const std::string fault = Fault(line, outermost);
          EXPECT_EQ(fault, "") << type->code << (selective ? " update" : " full") << ": " << line
                               << "\n"
                               << sql;
          outermost = false;
        }
      }
    }
    sqlite3_close(db);
  }
}

}  // namespace
}  // namespace sstkez
