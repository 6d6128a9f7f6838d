/*
 * Implements the file operations on POSIX descriptors. The opening functions first get a
 * descriptor, then check it with fstat, so that the file examined is the file opened, and finally
 * wrap it in a C stream. A rejected descriptor goes through Refuse, which leaves a reason for
 * LastSystemError in a thread-local; failed system calls leave theirs in errno. FileLock keeps its
 * descriptor open for as long as it holds the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_system.h"

namespace sstkez {
namespace {

// A reason of this file's own, taking the place of errno's text once.
thread_local const char* ownError = nullptr;

// Returns -1 so that a caller can hand the result straight to Stream, which turns it into nullptr.
int Refuse(int fd, const char* reason) {
  ::close(fd);
  ownError = reason;
  return -1;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::FILE* Stream(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  // A pipe would have blocked the open; the file's own writes may block.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The stream owns the descriptor only once fdopen has succeeded; until then it must be closed
  // here.
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

std::string LastSystemError() {
  // A stored reason wins over errno and is cleared on reading, so the next call falls back to
  // errno.
  if (ownError != nullptr) {
    const std::string text = ownError;
    ownError = nullptr;
    return text;
  }
  return std::strerror(errno);
}

// The stream's buffer must reach the kernel first, since fsync knows nothing of bytes still held
// by the C library.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(fileno(file)) == 0; }

void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name such as "a.ini" has an empty parent, which stands for the current folder.
  const std::string folder = parent.empty() ? std::string(1, '.') : parent.string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool MoveFileOnto(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool TruncateFile(std::FILE* file, std::uint64_t size) {
  return ::ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool RemoveEntry(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::FILE* CreateNewFile(const std::string& path, FileIdentity& identity) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Stream(Refuse(fd, std::strerror(errno)), "wb");
  identity = IdentityOf(st);
  return Stream(fd, "wb");
}

std::FILE* ReopenOwnFile(const std::string& path, const FileIdentity& identity) {
  // O_NONBLOCK keeps the open from waiting on a pipe placed at this path; Stream clears it again.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(IdentityOf(st) == identity)) {
    fd = Refuse(fd, "not the file this run created");
  }
  return Stream(fd, "ab");
}

std::FILE* OpenOwnFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1) {
    fd = Refuse(fd, "not a file of this user");
  }
  return Stream(fd, "rb");
}

FileLock::~FileLock() { Unlock(); }

FileLock::Outcome FileLock::TryLock(const std::string& path) {
  // A lock already held by this object is given up first, even if the new attempt then fails.
  Unlock();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return Outcome::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Refuse(fd, "not a regular file");
    return Outcome::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may change errno, so the value from flock is kept for the result and for
    // LastSystemError.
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
