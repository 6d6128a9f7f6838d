/*
 * Turns rows of values into fixed-width text lines, driven by a table of field descriptions. A
 * Record starts with the layout's initial values, the caller fills it, and AppendRecord pads or
 * cuts each value and closes the line with 'x'. The other functions derive their results from the
 * same widths.
 */
#include "export/layout.h"

#include <algorithm>

namespace sstkez {

Record NewRecord(Layout layout) {
  Record record(layout.size());
  ResetRecord(layout, record);
  return record;
}

void ResetRecord(Layout layout, Record& record) {
  record.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) record[i].assign(layout[i].initial);
}

std::size_t RecordLength(Layout layout) {
  std::size_t length = 1;
  for (const FieldSpec& field : layout) length += field.width;
  return length;
}

void AppendRecord(Layout layout, const Record& record, std::string& out) {
  std::size_t length = 1;
  // Both passes must compute a value's size alike, since the second writes through a raw pointer
  // into exactly the space counted here. With width 5, a value of 7 characters counts 7 under
  // kKeep and 5 under kCut; one of 3 counts 5.
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::size_t size = layout[i].overflow == Overflow::kCut
                                 ? std::min(record[i].size(), layout[i].width)
                                 : record[i].size();
    length += std::max(size, layout[i].width);
  }
  const std::size_t start = out.size();
  out.resize(start + length);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const FieldSpec& field = layout[i];
    const std::string& value = record[i];
    const std::size_t size =
        field.overflow == Overflow::kCut ? std::min(value.size(), field.width) : value.size();
    const std::size_t fill = size < field.width ? field.width - size : 0;
    if (field.align == Align::kRight) p = std::fill_n(p, fill, ' ');
    // A control character would split the record's line: it is written as a
    // blank.
    for (std::size_t k = 0; k < size; ++k) {
      // Where char is signed, bytes from 0x80 up are negative; compared unconverted they would
      // fall below 0x20 and be blanked.
      const auto u = static_cast<unsigned char>(value[k]);
      *p++ = u < 0x20 || u == 0x7F ? ' ' : value[k];
    }
    if (field.align == Align::kLeft) p = std::fill_n(p, fill, ' ');
  }
  *p = 'x';
}

std::string FormatRecord(Layout layout, const Record& record) {
  std::string line;
  AppendRecord(layout, record, line);
  return line;
}

}  // namespace sstkez
