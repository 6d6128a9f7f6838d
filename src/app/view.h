// sstkez-view: an interface file read back with the tool's own layouts,
// field by field, with the faults the terminal software would meet.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sstkez {

inline constexpr int kViewNoFault = 0;
inline constexpr int kViewFaults = 1;
inline constexpr int kViewUsage = 2;  // wrong usage, unknown file type, unreadable file

enum class ViewMode {
  kRecords,  // every record field by field, with its faults
  kCheck,    // the faults only
  kCsv,      // one row per record, the field names as header
};

struct ViewOptions {
  ViewMode mode = ViewMode::kRecords;
  std::string file;
  std::string type;  // empty: from the file's name
};

// The options of `args` (the arguments after the program name), or nothing
// with `error` set.
std::optional<ViewOptions> ParseViewArgs(const std::vector<std::string>& args, std::string& error);

// The usage text.
std::string ViewUsage();

// Runs sstkez-view for `args` and returns its exit code: kViewNoFault,
// kViewFaults, or kViewUsage (with the reason on `err`). Records and faults
// go to `out`, their texts through `show` (Windows-1252 to what the console
// shows); CSV rows keep the file's bytes, and their faults go to `err`.
int RunView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<std::string(std::string_view)>& show);

}  // namespace sstkez
