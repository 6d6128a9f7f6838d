// The run log: every message of the tool goes through WriteLog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sstkez {

inline constexpr std::uintmax_t kLogRotationLimit = 10485760;  // 10 MiB
inline constexpr std::size_t kLogLineCapacity = 551;           // time stamp, blank, message
inline constexpr std::size_t kLogMessageCapacity = 531;
inline constexpr int kLogLockWaitMs = 2000;  // then the line is appended without rotating

class RunLog {
 public:
  void SetDebug(bool debug) { debug_ = debug; }
  bool Debug() const { return debug_; }

  // Paths in host form.
  void SetPaths(std::string logPath, std::string oldLogPath);

  // Debug mode: prints the message and a line feed to standard output; no file
  // is touched. Otherwise appends "YYYY-MM-DD HH:MM:SS message" and CR LF to the
  // log file and rotates it once it has grown past kLogRotationLimit; the
  // append and the rotation hold the lock file beside the log, so that runs
  // at once never rotate twice. A log that cannot be opened gets the line on
  // standard error instead. Messages longer than kLogMessageCapacity are cut;
  // control characters (a value's line break) are written as blanks, so that
  // a message stays one line.
  void WriteLog(std::string_view message);

  // Test hook: sees every message as written (cut, control characters
  // blanked), in both modes.
  void SetObserver(std::function<void(std::string_view)> observer) {
    observer_ = std::move(observer);
  }

 private:
  bool debug_ = false;
  std::string logPath_;
  std::string oldLogPath_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace sstkez
