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
  for (const std::string& path : ctx.unpublishedUpdates) {
    if (MoveFileOnto(TemporaryPath(path), path)) {
      SyncFolderOf(path);
    } else {
      ctx.Log(Format("Schreiben der Datei %s fehlgeschlagen", path.c_str()));
      ctx.Log("Systemmeldung: " + LastSystemError());
      published = false;
    }
  }
  ctx.unpublishedUpdates.clear();
  return published;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const char* mode) {
  file_ = std::fopen(temp_.c_str(), mode);
  if (file_ == nullptr) {
    error_ = LastSystemError();
    return false;
  }
  // Unbuffered: every write reports how much reached the file, so that a
  // failed one can be cut back to whole records.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

bool OutputFile::OpenFull(const std::string& path) {
  Close();
  path_ = path;
  temp_ = TemporaryPath(path);
  full_ = true;
  ok_ = true;
  committed_ = 0;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = std::strerror(EISDIR);
    return false;
  }
  return Open("wb");
}

bool OutputFile::OpenUpdate(const std::string& path, FirstWriteFlags& flags,
                            std::string_view fileName) {
  Close();
  path_ = path;
  temp_ = TemporaryPath(path);
  full_ = false;
  ok_ = true;
  const bool first = flags.IsSet(fileName);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = std::strerror(EISDIR);
    return false;
  }
  if (!first && !std::filesystem::exists(temp_, ec) && std::filesystem::exists(path, ec)) {
    // Published since: go on from the published file.
    std::filesystem::copy_file(path, temp_, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      error_ = ec.message();
      return false;
    }
  }
  if (!Open(first ? "wb" : "ab")) return false;
  committed_ = first ? 0 : std::filesystem::file_size(temp_, ec);
  flags.Clear(fileName);
  ctx_.unpublishedUpdates.insert(path);
  return true;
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
  if (ctx_.failWriteAfter >= 0 && written_ >= ctx_.failWriteAfter) {
    Fail(std::strerror(ENOSPC));
    return false;
  }
  return true;
}

bool OutputFile::Written() {
  buffer_.append("\r\n");
  ends_.push_back(buffer_.size());
  ++written_;
  if (ctx_.afterWrite) ctx_.afterWrite(written_);
  return buffer_.size() < kFlushSize || Flush();
}

void OutputFile::Fail(std::string reason) {
  if (ok_) error_ = std::move(reason);
  ok_ = false;
}

bool OutputFile::Flush() {
  if (file_ == nullptr || buffer_.empty()) return ok_;
  std::size_t allowed = buffer_.size();
  if (ctx_.writeLimit >= 0) {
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
    committed_ += whole == ends_.begin() ? 0 : *(whole - 1);
  }
  buffer_.clear();
  ends_.clear();
  return ok_;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return ok_;
  Flush();
  if (ok_ && full_ && !SyncFile(file_)) Fail(LastSystemError());
  if (std::fclose(file_) != 0) Fail(LastSystemError());
  file_ = nullptr;
  if (!ok_ && !TruncateFile(temp_, committed_)) Fail(LastSystemError());
  if (full_) {
    if (MoveFileOnto(temp_, path_)) {
      SyncFolderOf(path_);
    } else {
      Fail(LastSystemError());
    }
  }
  return ok_;
}

}  // namespace sstkez
