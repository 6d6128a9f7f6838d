// Command line and run control: dispatch by file type, the attempt loop and
// the exit codes.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/pause.h"
#include "export/context.h"
#include "export/file_type.h"
#include "export/result.h"

namespace sstkez {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 90;
inline constexpr int kExitFailed = 99;
inline constexpr int kMaxAttempts = 5;
inline constexpr int kAttemptPauseMs = 10000;
inline constexpr std::size_t kFileTypeLength = 14;
inline constexpr int kLockWaitMs = 60000;  // a second run of the same output waits this long
inline constexpr int kLockPollMs = 250;

inline constexpr const char* kLogPath = "..\\..\\Quorvanta_php\\log\\sstkez.log";
inline constexpr const char* kOldLogPath = "..\\..\\Quorvanta_php\\log\\sstkez.old";

// The file types in the order their codes are checked, the writer that runs
// one, and the selective creation for a fourteen-character job key.
struct Dispatch {
  std::span<const FileType* const> types;
  std::function<Result(ExportContext&, const FileType&)> writeFile;
  std::function<Result(ExportContext&, const std::string& jobKey)> selective;
  // Whether a run takes the lock of its output (off only for harnesses that
  // run no writer and must not create files at the paths they are given).
  bool lockOutput = true;
};

// The tool's file types and writers.
Dispatch DefaultDispatch();

// The lock file of an output: beside a full file, in the folder of a job's
// update files.
std::string LockPath(const std::string& outputPath, bool job);

// Banner and usage text, as printed when arguments are missing; one line per
// file type of `types`.
std::string UsageText(std::span<const FileType* const> types);

// Runs the tool for `args` (the arguments after the program name) and
// returns the exit code: 0, 90 or 99. Prints the usage to `out` when fewer
// than two arguments are given. The database session is ctx.session.
int RunControl(const std::vector<std::string>& args, ExportContext& ctx, Pauser& pauser,
               const Dispatch& dispatch, std::ostream& out);

}  // namespace sstkez
