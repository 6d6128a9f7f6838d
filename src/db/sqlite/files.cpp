#include "db/sqlite/files.h"

#include <filesystem>

namespace sstkez::db::sqlite {

void Files::AttachSystem(const std::string& folder, const std::string& file, const Run& run) {
  folder_ = folder;
  run("ATTACH DATABASE :b0 AS qvsystem", {file});
  SetCache("qvsystem", run);
}

Status Files::Switch(const std::string& upper, const Run& run) {
  // Detaching comes before the file check, so a kInvalidSchemaName result leaves no tenant
  // attached.
  if (!attached_.empty()) {
    run("DETACH DATABASE " + attached_, {});
    attached_.clear();
  }
  if (upper == "QVSYSTEM") return kOk;
  const std::string path = folder_ + "/" + upper + ".db";
  if (!std::filesystem::is_regular_file(path)) {
    return Status(kInvalidSchemaName, "schema " + upper + " not found: " + path);
  }
  run("ATTACH DATABASE :b0 AS " + upper, {path});
  // Recorded only once ATTACH has returned: if `run` throws, the next Switch has no alias to
  // detach.
  attached_ = upper;
  SetCache(upper, run);
  return kOk;
}

void Files::Clear() {
  folder_.clear();
  attached_.clear();
}

void Files::SetCache(const std::string& alias, const Run& run) const {
  if (cacheKiB_ > 0) run("PRAGMA " + alias + ".cache_size=-" + std::to_string(cacheKiB_), {});
}

}  // namespace sstkez::db::sqlite
