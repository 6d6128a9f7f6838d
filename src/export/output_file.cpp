/*
 * Writes records to disk through a buffer, into a temporary file that later replaces the real one.
 * Open chooses how the temporary file starts, Write and WriteLine collect lines in buffer_, and
 * Flush writes them out and tracks in committed_ how many bytes form whole records. Close moves a
 * complete full file into place itself. Update files stay under their temporary name, listed in
 * the context's unpublishedUpdates, until PublishUpdateFiles or DiscardUpdateFiles handles them
 * together.
 */
#include "export/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/file_system.h"
#include "base/text.h"

namespace sstkez {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

std::string TemporaryPath(const std::string& path) { return path + ".tmp"; }

bool PublishUpdateFiles(ExportContext& ctx) {
  bool published = true;
  // Each file is moved on its own: a failure drops that file's temporary and makes the result
  // false, but the remaining files are still published.
  for (const auto& [path, identity] : ctx.unpublishedUpdates) {
    const std::string temp = TemporaryPath(path);
    if (MoveFileOnto(temp, path)) {
      SyncFolderOf(path);
    } else {
      ctx.Log(Format("Schreiben der Datei %s fehlgeschlagen", path.c_str()));
      ctx.Log("Systemmeldung: " + temp + ": " + LastSystemError());
      RemoveEntry(temp);
      published = false;
    }
  }
  ctx.unpublishedUpdates.clear();
  return published;
}

void DiscardUpdateFiles(ExportContext& ctx) {
  for (const auto& [path, identity] : ctx.unpublishedUpdates) RemoveEntry(TemporaryPath(path));
  ctx.unpublishedUpdates.clear();
}

// Without an earlier Close(true), a full file is discarded here. An update file still gets its
// buffered records written to its temporary file.
OutputFile::~OutputFile() { Close(false); }

bool OutputFile::OpenTemporary(bool append) {
  if (append) {
    file_ = ReopenOwnFile(temp_, identity_);
  } else if (RemoveEntry(temp_)) {
    file_ = CreateNewFile(temp_, identity_);
  }
  // Close has left file_ null before either open function gets here, so a failed removal of the
  // old entry ends in this branch just like a failed open.
  if (file_ == nullptr) {
    error_ = temp_ + ": " + LastSystemError();
    return false;
  }
  // Unbuffered: every write reports how much reached the file, so that a
  // failed one can be cut back to whole records.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

bool OutputFile::OpenFull(const std::string& path) {
  Close(false);
  path_ = path;
  temp_ = TemporaryPath(path);
  full_ = true;
  ok_ = true;
  committed_ = 0;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = path + ": " + std::strerror(EISDIR);
    return false;
  }
  return OpenTemporary(false);
}

bool OutputFile::OpenUpdate(const std::string& path, FirstWriteFlags& flags,
                            std::string_view fileName) {
  Close(false);
  path_ = path;
  temp_ = TemporaryPath(path);
  full_ = false;
  ok_ = true;
  committed_ = 0;
  const bool first = flags.IsSet(fileName);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = path + ": " + std::strerror(EISDIR);
    return false;
  }
  // Three cases: with the flag set, the temporary file starts empty; with it clear and the path
  // listed, the existing temporary file is continued; with it clear and the path not listed, a new
  // one starts as a copy of the published file.
  const auto known = ctx_.unpublishedUpdates.find(path);
  if (!first && known != ctx_.unpublishedUpdates.end()) {
    identity_ = known->second;
    if (!OpenTemporary(true)) return false;
    std::fseek(file_, 0, SEEK_END);
    // Counting starts at the existing size, so a later failure cuts back to the earlier records:
    // with 300 bytes present and nothing whole added, the file returns to 300, not to 0.
    committed_ = static_cast<std::uint64_t>(std::ftell(file_));
  } else {
    if (!OpenTemporary(false)) return false;
    if (!first && !CopyPublished()) {
      Close(false);
      RemoveEntry(temp_);
      return false;
    }
  }
  flags.Clear(fileName);
  // The identity is kept so that the next open can continue this temporary file and publishing or
  // discarding can find it.
  ctx_.unpublishedUpdates[path] = identity_;
  return true;
}

bool OutputFile::CopyPublished() {
  std::error_code ec;
  // symlink_status does not follow links, so a link with a missing target still counts as existing
  // and goes on to OpenOwnFile. If nothing is there, the empty temporary file is the right start.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) return true;
  std::FILE* published = OpenOwnFile(path_);
  if (published == nullptr) {
    error_ = path_ + ": " + LastSystemError();
    return false;
  }
  std::string chunk(kFlushSize, '\0');
  std::size_t n = 0;
  bool ok = true;
  while (ok && (n = std::fread(chunk.data(), 1, chunk.size(), published)) > 0) {
    ok = std::fwrite(chunk.data(), 1, n, file_) == n;
    committed_ += n;
  }
  if (!ok || std::ferror(published)) error_ = path_ + ": " + LastSystemError();
  ok = ok && !std::ferror(published);
  std::fclose(published);
  return ok;
}

Result OutputFile::Write(const Record& record) {
  if (!Writable()) return Result::kFileFailed;
  AppendRecord(layout_, record, buffer_);
  return Written() ? Result::kDone : Result::kFileFailed;
}

bool OutputFile::WriteLine(std::string_view line) {
  if (!Writable()) return false;
  buffer_.append(line);
  return Written();
}

bool OutputFile::Writable() {
  if (file_ == nullptr || !ok_) return false;
  // A negative failWriteAfter turns this off; with 2, the third record is refused as if the disk
  // were full.
  if (ctx_.failWriteAfter >= 0 && written_ >= ctx_.failWriteAfter) {
    Fail(std::strerror(ENOSPC));
    return false;
  }
  return true;
}

bool OutputFile::Written() {
  buffer_.append("\r\n");
  // The end includes the CR LF: two lines of 10 characters give the ends 12 and 24, which Flush
  // uses to find whole records.
  ends_.push_back(buffer_.size());
  ++written_;
  if (ctx_.afterWrite) ctx_.afterWrite(written_);
  // Below kFlushSize nothing has been written yet, so true only means the record is buffered; a
  // disk error may first show in a later write or in Close.
  return buffer_.size() < kFlushSize || Flush();
}

void OutputFile::Fail(std::string reason) {
  // Later failures are often consequences of the first, so only the first reason is kept.
  if (ok_) error_ = std::move(reason);
  ok_ = false;
}

bool OutputFile::Flush() {
  if (file_ == nullptr || buffer_.empty()) return ok_;
  std::size_t allowed = buffer_.size();
  if (ctx_.writeLimit >= 0) {
    // writeLimit is a byte budget in the context that shrinks with each flush, across the files
    // sharing it; a negative value means no limit.
    allowed = std::min<std::size_t>(allowed, static_cast<std::size_t>(ctx_.writeLimit));
    ctx_.writeLimit -= static_cast<long long>(allowed);
  }
  const std::size_t done = std::fwrite(buffer_.data(), 1, allowed, file_);
  if (done == buffer_.size()) {
    committed_ += done;
  } else {
    Fail(done < allowed ? LastSystemError() : std::strerror(ENOSPC));
    // What reached the file past the last whole record goes again.
    const auto whole = std::upper_bound(ends_.begin(), ends_.end(), done);
    // With ends 12 and 24 and 20 bytes written, upper_bound finds 24 and the end before it, 12, is
    // added. With 5 bytes written no record is whole and nothing is added.
    committed_ += whole == ends_.begin() ? 0 : *(whole - 1);
  }
  // The buffer is emptied after a failure too; ok_ is false by then, so Writable refuses further
  // records and no gap can arise in the file.
  buffer_.clear();
  ends_.clear();
  return ok_;
}

bool OutputFile::Close(bool complete) {
  if (file_ == nullptr) return ok_;
  Flush();
  const bool publish = full_ && complete;
  // The data is synced before the rename, so the final name does not come to stand for contents
  // that never reached the disk.
  if (ok_ && publish && !SyncFile(file_)) Fail(LastSystemError());
  // Only update files are cut back, as a failed full file is removed altogether. The cut needs the
  // file still open.
  if (!ok_ && !full_ && !TruncateFile(file_, committed_)) Fail(LastSystemError());
  if (std::fclose(file_) != 0) Fail(LastSystemError());
  // A further Close, such as the destructor's, now just returns the earlier outcome.
  file_ = nullptr;
  if (!full_) return ok_;
  if (ok_ && publish) {
    if (MoveFileOnto(temp_, path_)) {
      SyncFolderOf(path_);
      return true;
    }
    Fail(temp_ + ": " + LastSystemError());
  }
  if (ctx_.beforeDiscard) ctx_.beforeDiscard(temp_);
  RemoveEntry(temp_);
  return ok_;
}

}  // namespace sstkez
