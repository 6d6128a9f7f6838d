// Reads a text file line by line in pieces of limited length, as the
// production host's text mode delivers it: CR LF arrives as one line feed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace sstkez {

class TextPieceReader {
 public:
  // Opens `path` for reading. Never throws.
  explicit TextPieceReader(const std::filesystem::path& path);

  // True when the file could be opened.
  bool IsOpen() const { return file_.is_open(); }

  // Reads the next piece into `piece`: the characters up to and including the
  // next line feed, but at most `capacity` characters (a longer line yields
  // several pieces). A CR directly before an LF is dropped and not counted.
  // Returns false, with `piece` empty, at the end of the file or when the file
  // is not open. REQUIRES: capacity >= 1.
  bool Next(std::string& piece, std::size_t capacity);

 private:
  std::ifstream file_;
};

}  // namespace sstkez
