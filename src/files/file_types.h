// The table of the file types, in the order the run control checks their
// codes.
#pragma once

#include <span>

#include "export/file_type.h"

namespace sstkez {

std::span<const FileType* const> FileTypes();

}  // namespace sstkez
