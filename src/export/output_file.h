// An output file of the export: records of one layout, each line ending in
// an explicit CR LF. Only whole records reach a file: a write that fails
// cuts the file back to the end of its last whole record. A full file is
// written under a temporary name beside its path and put in place when it is
// closed complete, so a reader sees the previous file or the new one, and a
// failed run leaves the previous one; an update file collects the records of
// a download job's attempt in a temporary file that PublishUpdateFiles puts
// in place or DiscardUpdateFiles drops. The output folder may be writable by
// others: a temporary file is always created new by this process, and
// nothing found at its name is followed or taken over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/context.h"
#include "export/layout.h"
#include "export/result.h"

namespace sstkez {

// The temporary file beside `path`.
std::string TemporaryPath(const std::string& path);

// Puts every update file written since the last publish or discard in place,
// each in one step. False when one could not be (logged with the system's
// reason).
bool PublishUpdateFiles(ExportContext& ctx);

// Drops the temporary files of every update file written since the last
// publish or discard: the update files stay as they were.
void DiscardUpdateFiles(ExportContext& ctx);

class OutputFile {
 public:
  OutputFile(ExportContext& ctx, Layout layout) : ctx_(ctx), layout_(layout) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file of the full file at `path` afresh. False when
  // it cannot be created or `path` is a folder (error() says why).
  bool OpenFull(const std::string& path);

  // Opens the temporary file of the update file at `path`: afresh while the
  // first-write flag of `fileName` is set, else appending to what was written
  // before (copied from the update file when it was published since, and it
  // is a plain file of this user). Clears the flag after a successful open
  // only.
  bool OpenUpdate(const std::string& path, FirstWriteFlags& flags, std::string_view fileName);

  // Writes `record` in the file's layout: kDone, or kFileFailed when the
  // write fails.
  Result Write(const Record& record);

  // Writes `line` followed by CR LF. False when the write fails.
  [[nodiscard]] bool WriteLine(std::string_view line);

  // Writes out the records and cuts a failed file back to its last whole
  // record. A full file is put in place when `complete` and nothing failed,
  // else its temporary file is removed and the previous file stays. False
  // when the file could not be written whole or put in place.
  bool Close(bool complete);

  const std::string& path() const { return path_; }
  // The system's reason for the first failure.
  const std::string& error() const { return error_; }

 private:
  // Opens the temporary file: created new (a stale entry of a killed run
  // removed first), or appended to when `append`.
  bool OpenTemporary(bool append);
  // Copies the published update file into the new temporary one.
  bool CopyPublished();
  bool Flush();
  void Fail(std::string reason);
  // Whether a record may be added to the buffer (false once the file failed).
  bool Writable();
  // Ends the record just added to the buffer; false when its flush failed.
  bool Written();

  ExportContext& ctx_;
  Layout layout_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temp_;
  FileIdentity identity_;
  bool full_ = false;
  bool ok_ = true;
  std::string error_;
  std::string buffer_;             // whole records not yet written
  std::vector<std::size_t> ends_;  // end of each record in buffer_
  std::uint64_t committed_ = 0;    // bytes of whole records in the file
  int written_ = 0;
};

}  // namespace sstkez
