#include "export/output_file.h"

#include <filesystem>
#include <system_error>

namespace sstkez {
namespace {

void RemoveFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (!ec && (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))) {
    std::filesystem::remove(path, ec);
  }
}

}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::OpenFull(const std::string& path) {
  Close();
  path_ = path;
  RemoveFile(path);
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool OutputFile::OpenUpdate(const std::string& path, FirstWriteFlags& flags,
                            std::string_view fileName) {
  Close();
  path_ = path;
  const bool first = flags.IsSet(fileName);
  if (first) RemoveFile(path);
  file_ = std::fopen(path.c_str(), first ? "wb" : "ab");
  if (file_ == nullptr) return false;
  flags.Clear(fileName);
  return true;
}

Result OutputFile::Write(const Record& record) {
  return WriteLine(FormatRecord(layout_, record)) ? Result::kDone : Result::kFileFailed;
}

bool OutputFile::WriteLine(std::string_view line) {
  if (file_ == nullptr) return false;
  if (ctx_.failWriteAfter >= 0 && written_ >= ctx_.failWriteAfter) return false;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) return false;
  if (std::fwrite("\r\n", 1, 2, file_) != 2) return false;
  ++written_;
  if (ctx_.afterWrite) ctx_.afterWrite(written_);
  return true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return true;
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace sstkez
