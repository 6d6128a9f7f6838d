// An output file of the export: records of one layout, each line ending in
// an explicit CR LF. Every write and the close are checked.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "export/context.h"
#include "export/layout.h"
#include "export/result.h"

namespace sstkez {

class OutputFile {
 public:
  OutputFile(ExportContext& ctx, Layout layout) : ctx_(ctx), layout_(layout) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Deletes a regular file at `path` and creates it anew. False when it
  // cannot be created.
  bool OpenFull(const std::string& path);

  // While the first-write flag of `fileName` is set: delete and create;
  // otherwise append (created if missing). Clears the flag after a
  // successful open only.
  bool OpenUpdate(const std::string& path, FirstWriteFlags& flags, std::string_view fileName);

  // Writes `record` in the file's layout: kDone, or kFileFailed when the
  // write fails.
  Result Write(const Record& record);

  // Writes `line` followed by CR LF. False when the write fails.
  [[nodiscard]] bool WriteLine(std::string_view line);

  // Closes; false when pending data could not be written.
  bool Close();

  const std::string& path() const { return path_; }

 private:
  ExportContext& ctx_;
  Layout layout_;
  std::FILE* file_ = nullptr;
  std::string path_;
  int written_ = 0;
};

}  // namespace sstkez
