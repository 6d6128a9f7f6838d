/*
 * Looks the schema up in the catalog under its lower-case name and switches to it either way:
 * PostgreSQL accepts a search path naming no existing schema, so only the count reveals a missing
 * one.
 */
#include "db/postgresql/schema.h"

#include <cctype>

#include "db/dialect.h"

namespace sstkez::db::postgresql {

Status SwitchSchema(const std::string& schema, const Query& run) {
  std::string lower = schema;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string found = run("SELECT count(*) FROM pg_namespace WHERE nspname = :b0", {lower});
  run(Dialect(Engine::kPostgresql).SetSchemaStatement(schema), {});
  if (found == "0") return Status(kInvalidSchemaName, "schema " + schema + " does not exist");
  return kOk;
}

}  // namespace sstkez::db::postgresql
