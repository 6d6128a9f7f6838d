// File operations whose form differs between hosts: durable writes, atomic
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

// Cuts the file at `path` to `size` bytes. False on failure.
bool TruncateFile(const std::string& path, std::uint64_t size);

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
  // it, kFailed when the lock file cannot be created (LastSystemError()
  // says why).
  Outcome TryLock(const std::string& path);
  void Unlock();
  bool locked() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

}  // namespace sstkez
