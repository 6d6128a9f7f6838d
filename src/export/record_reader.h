// Reads a file of interface records back with its layout and finds what the
// terminal software would stumble over: a record of the wrong length, a
// missing "x" or CR LF, a last record cut short, a field that does not hold
// what its kind says, a byte Windows-1252 does not define.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/layout.h"

namespace sstkez {

// One fault: the record (from 1) and the position in its line (from 1).
struct RecordFault {
  std::size_t record = 0;
  std::size_t position = 0;
  std::string text;
};

// "Satz <record>, Stelle <position>: <text>".
std::string DescribeFault(const RecordFault& fault);

// A field's first and last position in the record line (from 1).
struct FieldPlace {
  std::size_t from = 0;
  std::size_t to = 0;
};
FieldPlace PlaceOfField(Layout layout, std::size_t index);

// What is wrong with `value` as a field of `kind` (without the field's
// name); nothing when it is what the kind says. A field of blanks only is
// right for every kind.
std::optional<std::string> FieldKindFault(FieldKind kind, std::string_view value);

// One record as read: its line without the line end, its fields as far as
// the line holds them (a field cut by the line's end is cut here too) and
// its faults in the order of their positions' checks.
struct RecordRead {
  std::size_t number = 0;
  std::string line;
  std::vector<std::string> fields;
  std::vector<RecordFault> faults;
};

class RecordReader {
 public:
  // REQUIRES: `in` outlives the reader; it is read as bytes.
  RecordReader(std::istream& in, Layout layout) : in_(in), layout_(layout) {}

  // Reads the next record into `record`: true, or false at the end of the
  // input (`record` is then left as it was).
  bool Next(RecordRead& record);

 private:
  void CheckCharacters(RecordRead& record) const;
  void CheckFields(RecordRead& record) const;

  std::istream& in_;
  Layout layout_;
  std::size_t number_ = 0;
};

}  // namespace sstkez
