// The table of the file types, in the order the run control checks their
// codes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "export/file_type.h"

namespace sstkez {

std::span<const FileType* const> FileTypes();

// The file type a command line names: its first three characters, any
// case, as the run control reads them. Null when none has that code.
const FileType* FileTypeNamed(std::string_view name);

// The file types a file's name stands for (the folder left off, any case,
// the extension and an "_upd" ending ignored): a type's code ("20p.imp"),
// its writer's name without "Fill_" ("mgsst20p.imp", "idstamm_upd.imp") or
// the last word of its usage line ("mndstamm.imp", "saldo.imp"). Empty when
// the name says nothing; more than one type when it is ambiguous.
std::vector<const FileType*> FileTypesOfFileName(std::string_view fileName);

}  // namespace sstkez
