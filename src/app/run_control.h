// Command line and run control: dispatch by file type, the attempt loop and
// the exit codes.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/frame.h"

namespace sstkez {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 90;
inline constexpr int kExitFailed = 99;
inline constexpr int kMaxAttempts = 5;
inline constexpr int kAttemptPauseMs = 10000;
inline constexpr std::size_t kFileTypeLength = 14;

inline constexpr const char* kLogPath = "..\\..\\Quorvanta_php\\log\\sstkez.log";
inline constexpr const char* kOldLogPath = "..\\..\\Quorvanta_php\\log\\sstkez.old";

using Writer = std::function<int(ExportContext&)>;
using SelectiveWriter = std::function<int(ExportContext&, const std::string& jobKey)>;

struct WriterEntry {
  std::string code;  // three characters
  Writer writer;
};

// The writers in the order they are checked, and the selective creation for a
// fourteen-character job key.
struct Dispatch {
  std::vector<WriterEntry> writers;
  SelectiveWriter selective;
};

// The tool's writers.
Dispatch DefaultDispatch();

// Banner and usage text, as printed when arguments are missing.
std::string UsageText();

// Runs the tool for `args` (the arguments after the program name) and
// returns the exit code: 0, 90 or 99. Prints the usage to `out` when fewer
// than two arguments are given. `session` is the database session that
// `ctx.session` refers to, or a replacement for tests.
int RunControl(const std::vector<std::string>& args, ExportContext& ctx, db::SessionOps& session,
               Pauser& pauser, const Dispatch& dispatch, std::ostream& out);

}  // namespace sstkez
