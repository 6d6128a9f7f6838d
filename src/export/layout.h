// Record layouts as data: the fields of a file type's record, in file order,
// with their widths, and the one formatter of the record convention.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sstkez {

enum class Align { kLeft, kRight };

// What happens to a value longer than its field.
enum class Overflow {
  kKeep,  // written whole; the fields after it move (the receiving capacity bounds it)
  kCut,   // cut to the width, so that no field moves
};

// What a field holds, as the terminal software reads it. Every kind but
// kText may also be all blanks (a NULL or an empty value).
enum class FieldKind {
  kText,         // any Windows-1252 text
  kNumber,       // an integer: optional "-", digits, blanks around it
  kDate,         // "yyyymmdd"
  kDottedDate,   // "dd.mm.yyyy"
  kDottedRange,  // "dd.mm.yyyy - dd.mm.yyyy"
  kTimestamp,    // "yyyymmddhh24miss"
  kTime,         // "hhmm", 0000 to 2400
  kAmount,       // a signed decimal with comma and two decimals, e.g. "+    12,30"
};

struct FieldSpec {
  std::string_view name;
  std::size_t width = 0;
  FieldKind kind = FieldKind::kText;
  Align align = Align::kLeft;
  Overflow overflow = Overflow::kKeep;
  std::string_view initial = {};  // the value before a row fills the field
};

using Layout = std::span<const FieldSpec>;

// A record's values, one per field of its layout, in layout order.
using Record = std::vector<std::string>;

// A record holding every field's initial value.
Record NewRecord(Layout layout);

// Sets every field of `record` back to its initial value.
void ResetRecord(Layout layout, Record& record);

// The length of a record line: the widths and the closing "x" (without the
// line end).
std::size_t RecordLength(Layout layout);

// The record line: each field filled with blanks to its width (on the right,
// or on the left for kRight), a longer value kept or cut by the field's
// overflow rule, then "x". Control characters (0x00-0x1F, 0x7F) in a value
// are written as blanks, so a record is always one line. The line end is the
// writer's.
// REQUIRES: record.size() == layout.size().
std::string FormatRecord(Layout layout, const Record& record);
// The same line appended to `out`.
void AppendRecord(Layout layout, const Record& record, std::string& out);

}  // namespace sstkez
