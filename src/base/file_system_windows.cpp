/*
 * Implements the file operations on Windows handles. Paths are converted to wide strings, files
 * are opened with CreateFileW, and the handle is checked before Stream turns it into a C stream.
 * Failed Windows calls store their code in a thread-local that LastSystemError reads and clears;
 * while it is zero, errno supplies the text, as for failures of the C runtime. FileLock keeps its
 * handle open while it holds the lock.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/file_system.h"

namespace sstkez {
namespace {

// Converts from the process's ANSI code page. The first call only measures. As the length is
// passed explicitly, no terminator is counted or written; an empty text returns early because the
// conversion call rejects a length of zero.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Kept apart from GetLastError because later calls, such as CloseHandle, may overwrite the
// system's value.
thread_local DWORD lastError = 0;

// The file index comes in two 32-bit halves: high 1 and low 2 give 0x100000002.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A handle that is a plain file: no folder, no link or other reparse point.
bool PlainFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  if (!GetFileInformationByHandle(handle, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         GetFileType(handle) == FILE_TYPE_DISK;
}

std::FILE* Stream(HANDLE handle, int flags, const char* mode) {
  // From here on the descriptor owns the handle, so a later failure closes the descriptor alone;
  // closing the handle as well would close it twice.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) _close(fd);
  return file;
}

// Closes a handle that failed the checks and reports it as access denied. The returned
// INVALID_HANDLE_VALUE lets callers use one test for the rejected case.
HANDLE Refuse(HANDLE handle) {
  CloseHandle(handle);
  lastError = ERROR_ACCESS_DENIED;
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string LastSystemError() {
  if (lastError == 0) return std::strerror(errno);
  char* text = nullptr;
  // The system allocates the buffer, hence the LocalFree below. Inserts are ignored because no
  // arguments are supplied for them.
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, lastError, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text != nullptr ? text : "unknown error";
  LocalFree(text);
  // System messages end in a line break, which would split the caller's text.
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) {
    message.pop_back();
  }
  lastError = 0;
  return message;
}

bool SyncFile(std::FILE* file) {
  // Bytes still in the stream's buffer must be handed to the system first, or FlushFileBuffers
  // would miss them.
  if (std::fflush(file) != 0) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (FlushFileBuffers(handle)) return true;
  lastError = GetLastError();
  return false;
}

void SyncFolderOf(const std::string&) {
  // MOVEFILE_WRITE_THROUGH makes the rename itself durable.
}

bool MoveFileOnto(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  lastError = GetLastError();
  return false;
}

bool TruncateFile(std::FILE* file, std::uint64_t size) {
  // Flushing first keeps buffered bytes from being written after the cut. Both calls report
  // through errno.
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

bool RemoveEntry(const std::string& path) {
  if (DeleteFileW(Wide(path).c_str())) return true;
  const DWORD error = GetLastError();
  // A missing file or folder counts as success, since no entry is left at the path.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  lastError = error;
  return false;
}

std::FILE* CreateNewFile(const std::string& path, FileIdentity& identity) {
  // CREATE_NEW fails if the name already exists. While the handle is open, others may open the
  // file for reading only.
  const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info)) identity = IdentityOf(info);
  return Stream(handle, 0, "wb");
}

std::FILE* ReopenOwnFile(const std::string& path, const FileIdentity& identity) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, so that PlainFile can
  // see the attribute and reject it.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!PlainFile(handle, info) || !(IdentityOf(info) == identity)) handle = Refuse(handle);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return Stream(handle, _O_APPEND, "ab");
}

std::FILE* OpenOwnFile(const std::string& path) {
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // A link count other than 1 means the file has a further name elsewhere.
  if (!PlainFile(handle, info) || info.nNumberOfLinks != 1) handle = Refuse(handle);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return Stream(handle, _O_RDONLY, "rb");
}

FileLock::~FileLock() { Unlock(); }

FileLock::Outcome FileLock::TryLock(const std::string& path) {
  Unlock();
  // Sharing both read and write lets another process open the lock file too, so that it gets as
  // far as LockFileEx and learns there that the lock is busy.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return Outcome::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!PlainFile(handle, info)) {
    Refuse(handle);
    return Outcome::kFailed;
  }
  OVERLAPPED overlapped{};
  // Locks one byte at offset 0, the position in the zeroed OVERLAPPED. Windows allows a lock
  // beyond the end of a file, so an empty lock file will do.
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &overlapped)) {
    lastError = GetLastError();
    CloseHandle(handle);
    // A lock violation means that the byte is already locked; other errors count as failures.
    return lastError == ERROR_LOCK_VIOLATION ? Outcome::kBusy : Outcome::kFailed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return Outcome::kLocked;
}

void FileLock::Unlock() {
  // Makes a second call harmless, such as the destructor's after an explicit Unlock.
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // ends the lock
  handle_ = kNone;
}

}  // namespace sstkez
