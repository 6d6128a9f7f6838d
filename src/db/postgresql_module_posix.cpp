// The native PostgreSQL backend is a module of its own, loaded when a session
// first connects to PostgreSQL: runs on the other engines do not load its 23
// libraries, libpq among them, a few milliseconds of every start. The
// module is found through the program's run path (the build folder, or
// lib/sstkez beside the installed program's folder) and uses the program's own
// functions, which the program exports.
#include <dlfcn.h>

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

std::unique_ptr<Backend> MakePostgresqlBackend(std::string& error) {
  return LoadPostgresqlModule(SSTKEZ_POSTGRESQL_MODULE, error);
}

}  // namespace sstkez::db
