// What differs between the host systems, one function per need. The build
// links env_windows.cpp on Windows and env_posix.cpp elsewhere.
#pragma once

#include <ctime>

namespace sstkez {

// Returns `when` broken down in the host's local time zone; a zeroed std::tm
// (1900-01-00 00:00:00) when the host cannot convert it.
std::tm LocalTime(std::time_t when);

}  // namespace sstkez
