// What differs between the host systems, one function per need. The build
// links env_windows.cpp on Windows and env_posix.cpp elsewhere.
#pragma once

#include <cstddef>
#include <ctime>

namespace sstkez {

// Returns `when` broken down in the host's local time zone; a zeroed std::tm
// (1900-01-00 00:00:00) when the host cannot convert it.
std::tm LocalTime(std::time_t when);

// Keeps memory freed at the top of the heap, up to `bytes`, for the process's
// next allocations instead of giving it back to the system at once: where a
// statement's memory is taken and freed again many times a second (a download
// job's writers run a few statements per control area), the pages are then
// not mapped anew each time. Where the host's allocator has no such setting,
// nothing changes.
void KeepFreedHeapTop(std::size_t bytes);

}  // namespace sstkez
