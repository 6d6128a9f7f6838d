#include "export/layout.h"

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

std::string FormatRecord(Layout layout, const Record& record) {
  std::string line;
  line.reserve(RecordLength(layout));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const FieldSpec& field = layout[i];
    std::string_view value = record[i];
    if (field.overflow == Overflow::kCut) value = value.substr(0, field.width);
    const std::size_t fill = value.size() < field.width ? field.width - value.size() : 0;
    if (field.align == Align::kRight) line.append(fill, ' ');
    const std::size_t start = line.size();
    line.append(value);
    // A control character would split the record's line: it is written as a
    // blank.
    for (std::size_t k = start; k < line.size(); ++k) {
      const auto u = static_cast<unsigned char>(line[k]);
      if (u < 0x20 || u == 0x7F) line[k] = ' ';
    }
    if (field.align == Align::kLeft) line.append(fill, ' ');
  }
  line += 'x';
  return line;
}

}  // namespace sstkez
