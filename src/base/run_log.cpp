#include "base/run_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/env.h"
#include "base/file_system.h"

namespace sstkez {
namespace {
constexpr int kLockPollMs = 10;
}  // namespace

void RunLog::SetPaths(std::string logPath, std::string oldLogPath) {
  logPath_ = std::move(logPath);
  oldLogPath_ = std::move(oldLogPath);
}

void RunLog::WriteLog(std::string_view message) {
  std::string text(message.substr(0, kLogMessageCapacity));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  }
  if (observer_) observer_(text);

  if (debug_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }

  char stamp[20] = {};
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line;
  line.reserve(kLogLineCapacity + 2);
  line.append(stamp).append(" ").append(text);

  // Best effort: without the lock (no folder, a lock held too long) the line
  // is still appended, only never rotated.
  FileLock lock;
  if (!logPath_.empty()) {
    for (int waited = 0;
         lock.TryLock(logPath_ + ".lock") == FileLock::Outcome::kBusy && waited < kLogLockWaitMs;
         waited += kLockPollMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
    }
  }
  std::FILE* file = logPath_.empty() ? nullptr : std::fopen(logPath_.c_str(), "ab");
  if (file == nullptr) {
    // The scheduler keeps standard error: the message is not lost.
    line.append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return;
  }
  line.append("\r\n");
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
  const long position = std::ftell(file);
  std::fclose(file);

  if (position > static_cast<long>(kLogRotationLimit) && lock.locked()) {
    std::error_code ignored;
    std::filesystem::remove(oldLogPath_, ignored);
    std::filesystem::rename(logPath_, oldLogPath_, ignored);
    if (std::FILE* fresh = std::fopen(logPath_.c_str(), "ab")) std::fclose(fresh);
  }
}

}  // namespace sstkez
