#include "base/run_log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/env.h"

namespace sstkez {

void RunLog::SetPaths(std::string logPath, std::string oldLogPath) {
  logPath_ = std::move(logPath);
  oldLogPath_ = std::move(oldLogPath);
}

void RunLog::WriteLog(std::string_view message) {
  message = message.substr(0, kLogMessageCapacity);
  if (observer_) observer_(message);

  if (debug_) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }

  std::FILE* file = std::fopen(logPath_.c_str(), "ab");
  if (file == nullptr) return;

  char stamp[20] = {};
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

  std::string line;
  line.reserve(kLogLineCapacity + 2);
  line.append(stamp).append(" ").append(message).append("\r\n");
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
  const long position = std::ftell(file);
  std::fclose(file);

  if (position > static_cast<long>(kLogRotationLimit)) {
    std::error_code ignored;
    std::filesystem::remove(oldLogPath_, ignored);
    std::filesystem::rename(logPath_, oldLogPath_, ignored);
    if (std::FILE* fresh = std::fopen(logPath_.c_str(), "ab")) std::fclose(fresh);
  }
}

}  // namespace sstkez
