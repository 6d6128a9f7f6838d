// The native PostgreSQL backend is a module of its own, loaded when a session
// first connects to PostgreSQL: runs on the other engines do not load its 23
// libraries, libpq among them, a few milliseconds of every start. The module
// lies at a fixed place relative to the program's folder (lib/sstkez beside
// it once installed, the same in the build folder) and uses the program's own
// functions, which the program exports.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "db/backend.h"

namespace sstkez::db {

std::unique_ptr<Backend> LoadPostgresqlModule(const std::string& file, std::string& error) {
  // Never unloaded: the code of its backends must outlive every connection.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    error = "cannot load the PostgreSQL backend: " + (why != nullptr ? std::string(why) : file);
    return nullptr;
  }
  using Make = Backend* (*)();
  auto make = reinterpret_cast<Make>(dlsym(module, kPostgresqlModuleEntry));
  if (make == nullptr) {
    error = "cannot load the PostgreSQL backend: " + file + " has no " + kPostgresqlModuleEntry;
    return nullptr;
  }
  return std::unique_ptr<Backend>(make());
}

std::string PostgresqlModulePath() {
  // The program's own path, as the kernel has it. Without /proc, the bare
  // name leaves the search to the dynamic loader's library path.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return SSTKEZ_POSTGRESQL_MODULE;
  return (program.parent_path() / SSTKEZ_TO_MODULES / SSTKEZ_POSTGRESQL_MODULE)
      .lexically_normal()
      .string();
}

std::unique_ptr<Backend> MakePostgresqlBackend(std::string& error) {
  return LoadPostgresqlModule(PostgresqlModulePath(), error);
}

}  // namespace sstkez::db
