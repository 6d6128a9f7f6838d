#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_system.h"

namespace sstkez {

std::string LastSystemError() { return std::strerror(errno); }

bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(fileno(file)) == 0; }

void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? std::string(1, '.') : parent.string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool MoveFileOnto(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool TruncateFile(const std::string& path, std::uint64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

FileLock::~FileLock() { Unlock(); }

FileLock::Outcome FileLock::TryLock(const std::string& path) {
  Unlock();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Outcome::kFailed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? Outcome::kBusy : Outcome::kFailed;
  }
  handle_ = fd;
  return Outcome::kLocked;
}

void FileLock::Unlock() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));  // ends the lock
  handle_ = kNone;
}

}  // namespace sstkez
