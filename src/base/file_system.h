// File operations whose form differs between hosts: files created new beside
// an output in a folder others may write to, durable writes, atomic
// replacement, cutting a file back, and an exclusive lock between processes.
// One implementation per host (file_system_posix.cpp, file_system_windows.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sstkez {

// The system's text for the last error of the calling thread (errno, or the
// last Windows error where the operation used one).
std::string LastSystemError();

// Writes `file`'s data through to the disk. False on failure.
bool SyncFile(std::FILE* file);

// Makes the entries of the folder holding `path` (a rename into it) durable.
// Best effort: hosts without such an operation do nothing.
void SyncFolderOf(const std::string& path);

// Replaces `to` by `from` in one step: a reader sees the old file or the new
// one. False on failure (LastSystemError() says why).
bool MoveFileOnto(const std::string& from, const std::string& to);

// Cuts the open `file` to `size` bytes. False on failure.
bool TruncateFile(std::FILE* file, std::uint64_t size);

// The identity of a file (device and file number): whether a path still
// names the file this process created.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Removes the entry at `path` if there is one: a symbolic link itself, never
// what it points to. False when an entry stays (a folder, no permission).
bool RemoveEntry(const std::string& path);

// Creates `path` as a new file and opens it for writing, binary: never an
// existing entry (file, link, pipe), never through a symbolic link; owned by
// the process's user, with the mode its umask gives. nullptr on failure.
std::FILE* CreateNewFile(const std::string& path, FileIdentity& identity);

// Opens `path` for appending, binary, when it still is the regular file
// `identity` (not through a symbolic link). nullptr otherwise.
std::FILE* ReopenOwnFile(const std::string& path, const FileIdentity& identity);

// Opens `path` for reading, binary, when it is a regular file of the
// process's user with no other name (not through a symbolic link, no hard
// link to a file of someone else). nullptr otherwise.
std::FILE* OpenOwnFile(const std::string& path);

// An exclusive lock between processes on a lock file, held until Unlock or
// destruction. The lock file itself stays.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Outcome { kLocked, kBusy, kFailed };

  // Takes the lock without waiting: kLocked, kBusy when another process holds
  // it, kFailed when the lock file cannot be created or opened, or is no
  // regular file (a symbolic link is not followed; LastSystemError() says
  // why).
  Outcome TryLock(const std::string& path);
  void Unlock();
  bool locked() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

}  // namespace sstkez
