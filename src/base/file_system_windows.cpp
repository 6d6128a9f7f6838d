#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/file_system.h"

namespace sstkez {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

thread_local DWORD lastError = 0;

}  // namespace

std::string LastSystemError() {
  if (lastError == 0) return std::strerror(errno);
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, lastError, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text != nullptr ? text : "unknown error";
  LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) {
    message.pop_back();
  }
  lastError = 0;
  return message;
}

bool SyncFile(std::FILE* file) {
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

bool TruncateFile(const std::string& path, std::uint64_t size) {
  const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return false;
  }
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  const bool done = SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
  if (!done) lastError = GetLastError();
  CloseHandle(handle);
  return done;
}

FileLock::~FileLock() { Unlock(); }

FileLock::Outcome FileLock::TryLock(const std::string& path) {
  Unlock();
  const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = GetLastError();
    return Outcome::kFailed;
  }
  OVERLAPPED overlapped{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &overlapped)) {
    lastError = GetLastError();
    CloseHandle(handle);
    return lastError == ERROR_LOCK_VIOLATION ? Outcome::kBusy : Outcome::kFailed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return Outcome::kLocked;
}

void FileLock::Unlock() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // ends the lock
  handle_ = kNone;
}

}  // namespace sstkez
