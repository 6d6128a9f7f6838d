/*
 * Reads the file in binary mode and folds CR LF itself, so line ends do not depend on the
 * platform.
 */
#include "files/balance/text_pieces.h"

namespace sstkez {

TextPieceReader::TextPieceReader(const std::filesystem::path& path)
    : file_(path, std::ios::in | std::ios::binary) {}

bool TextPieceReader::Next(std::string& piece, std::size_t capacity) {
  piece.clear();
  if (!file_.is_open()) return false;
  while (piece.size() < capacity) {
    const int c = file_.get();
    if (c == std::char_traits<char>::eof()) break;
    char ch = static_cast<char>(c);
    // The LF is consumed together with its CR, so the pair takes one place even when the piece is
    // nearly full.
    if (ch == '\r' && file_.peek() == '\n') ch = static_cast<char>(file_.get());
    piece += ch;
    if (ch == '\n') break;
  }
  return !piece.empty();
}

}  // namespace sstkez
