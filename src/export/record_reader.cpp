/*
 * Reads a record file back line by line and collects deviations from its layout. Next splits a
 * line by the field widths, checks length, end mark, line end and characters, and checks field
 * contents only if the length is exact. Deviations are stored as faults in the record rather than
 * stopping the reading, so one pass can report many. Record numbers and positions count from 1.
 * FieldKindFault judges a single value by its kind, using the small predicates below, and needs no
 * reader.
 */
#include "export/record_reader.h"

#include <algorithm>

#include "base/text.h"

namespace sstkez {

namespace {

// Empty text is refused, so callers need no separate test for a missing part.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither digits nor overflow: callers pass at most four characters that IsDigits has
// already accepted.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool IsDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. February allows 29 here; the leap rule below then
  // refuses the 29th in 1900, which divides by 100 but not by 400, and accepts it in 2000.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

// "yyyymmdd".
bool IsCompactDate(std::string_view text) {
  // The size test comes first because substr throws when it starts past the end of the text.
  return text.size() == 8 && IsDigits(text) &&
         IsDate(Number(text.substr(0, 4)), Number(text.substr(4, 2)), Number(text.substr(6, 2)));
}

// "dd.mm.yyyy".
bool IsDottedDate(std::string_view text) {
  return text.size() == 10 && text[2] == '.' && text[5] == '.' && IsDigits(text.substr(0, 2)) &&
         IsDigits(text.substr(3, 2)) && IsDigits(text.substr(6, 4)) &&
         IsDate(Number(text.substr(6, 4)), Number(text.substr(3, 2)), Number(text.substr(0, 2)));
}

// "dd.mm.yyyy - dd.mm.yyyy"; either date may be missing (a NULL end of the
// period), not both.
bool IsDottedRange(std::string_view text) {
  // The length decides the form: 10 + 3 + 10 = 23 for both dates. A missing end gives 12, not 13,
  // because FieldKindFault has removed the trailing blank of " - ". A missing start gives 13, its
  // leading blank being kept.
  if (text.size() == 23) {
    return IsDottedDate(text.substr(0, 10)) && text.substr(10, 3) == " - " &&
           IsDottedDate(text.substr(13));
  }
  if (text.size() == 12) return IsDottedDate(text.substr(0, 10)) && text.substr(10) == " -";
  if (text.size() == 13) return text.substr(0, 3) == " - " && IsDottedDate(text.substr(3));
  return false;
}

// "hhmm" from 0000 to 2400.
bool IsTime(std::string_view text) {
  if (text.size() != 4 || !IsDigits(text)) return false;
  const int hours = Number(text.substr(0, 2));
  const int minutes = Number(text.substr(2, 2));
  // 2400 is accepted as the end of the day, while 2401 is not.
  return minutes < 60 && (hours < 24 || (hours == 24 && minutes == 0));
}

bool IsTimestamp(std::string_view text) {
  if (text.size() != 14 || !IsCompactDate(text.substr(0, 8)) || !IsDigits(text.substr(8))) {
    return false;
  }
  // Unlike IsTime, hour 24 is refused here.
  return Number(text.substr(8, 2)) < 24 && Number(text.substr(10, 2)) < 60 &&
         Number(text.substr(12, 2)) < 60;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Text of blanks only must return here, as the length computed below needs a character that is
  // not a blank.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsNumber(std::string_view text) {
  // A lone "-" leaves empty text, which IsDigits refuses. A leading "+" or a blank after the minus
  // is refused too.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return IsDigits(text);
}

// A sign, blanks, digits, a comma and two decimals, e.g. "+     2,05".
bool IsAmount(std::string_view text) {
  // "+     2,05" becomes "2,05": the comma is at 1 and the size 4 equals 1 + 3. "2,5" fails on the
  // size and ",50" on the missing digits before the comma. An amount without a sign passes.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text = Trim(text.substr(1));
  const auto comma = text.find(',');
  return comma != std::string_view::npos && IsDigits(text.substr(0, comma)) &&
         text.size() == comma + 3 && IsDigits(text.substr(comma + 1));
}

// The five bytes Windows-1252 leaves undefined.
bool IsUndefinedInCp1252(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

std::string DescribeFault(const RecordFault& fault) {
  return Format("Satz %zu, Stelle %zu: %s", fault.record, fault.position, fault.text.c_str());
}

FieldPlace PlaceOfField(Layout layout, std::size_t index) {
  // Positions count from 1 and include both ends: with widths 3 and 5, index 1 gives 4 to 8. The
  // index must lie within the layout.
  std::size_t from = 1;
  for (std::size_t i = 0; i < index; ++i) from += layout[i].width;
  return {from, from + layout[index].width - 1};
}

std::optional<std::string> FieldKindFault(FieldKind kind, std::string_view value) {
  const std::string_view trimmed = Trim(value);
  if (trimmed.empty()) return std::nullopt;
  // Values stand left in their fields (a number may stand right).
  const std::string_view left = value.substr(0, value.find_last_not_of(' ') + 1);
  // Numbers and amounts are tested with blanks removed on both sides, the date and time kinds with
  // only trailing blanks removed. So " 42" is a valid number, but " 20240101" is not a valid date.
  switch (kind) {
    case FieldKind::kText:
      return std::nullopt;
    case FieldKind::kNumber:
      if (IsNumber(trimmed)) return std::nullopt;
      return "keine Zahl";
    case FieldKind::kDate:
      if (IsCompactDate(left)) return std::nullopt;
      return "kein Datum (JJJJMMTT)";
    case FieldKind::kDottedDate:
      if (IsDottedDate(left)) return std::nullopt;
      return "kein Datum (TT.MM.JJJJ)";
    case FieldKind::kDottedRange:
      if (IsDottedRange(left)) return std::nullopt;
      return "kein Zeitraum (TT.MM.JJJJ - TT.MM.JJJJ)";
    case FieldKind::kTimestamp:
      if (IsTimestamp(left)) return std::nullopt;
      return "kein Zeitpunkt (JJJJMMTTHHMISS)";
    case FieldKind::kTime:
      if (IsTime(left)) return std::nullopt;
      return "keine Uhrzeit (HHMI)";
    case FieldKind::kAmount:
      if (IsAmount(trimmed)) return std::nullopt;
      return "kein Betrag (Vorzeichen, Ziffern, Komma, zwei Stellen)";
  }
  return std::nullopt;
}

bool RecordReader::Next(RecordRead& record) {
  std::string line;
  // Fails only when there is nothing left to read: an empty file has no records, and the line feed
  // after the last record does not produce another one.
  if (!std::getline(in_, line)) return false;
  // getline stops at a line feed or at the end of the input: only the last
  // line of a file can lack its line feed.
  const bool lineFeed = !in_.eof();
  // The CR belongs to the line end; removing it keeps lengths and positions to the record itself.
  const bool carriageReturn = !line.empty() && line.back() == '\r';
  if (carriageReturn) line.pop_back();

  record.number = ++number_;
  record.line = std::move(line);
  record.fields.clear();
  record.faults.clear();
  const std::string& text = record.line;
  const std::size_t expected = RecordLength(layout_);
  auto fault = [&](std::size_t position, std::string message) {
    record.faults.push_back({record.number, position, std::move(message)});
  };

  std::size_t at = 0;
  for (const FieldSpec& field : layout_) {
    // A short line ends the split early, leaving the last field partial and later ones absent:
    // widths 3 and 5 with the text "abcd" give "abc" and "d".
    if (at >= text.size()) break;
    record.fields.push_back(text.substr(at, field.width));
    at += field.width;
  }

  // A last line that is too short and has no line feed gets this one fault in place of separate
  // ones for length, end mark and line end.
  const bool cutShort = !lineFeed && text.size() < expected;
  if (cutShort) {
    fault(text.size() + 1,
          Format("letzter Satz abgeschnitten: %zu von %zu Zeichen, ohne Zeilenende", text.size(),
                 expected));
  } else if (text.size() != expected) {
    // Points at the first missing or surplus position: with 9 expected, a line of 7 characters
    // gives 8 and one of 12 gives 10.
    fault(std::min(text.size(), expected) + 1,
          Format("Satzlaenge %zu statt %zu", text.size(), expected));
  }
  if (!cutShort && (text.empty() || text.back() != 'x')) {
    // For an empty line the position is raised from 0 to 1, as positions start at 1.
    fault(std::max<std::size_t>(text.size(), 1), "Endezeichen 'x' fehlt");
  }
  if (!lineFeed && !cutShort) {
    fault(text.size() + 1, "Zeilenende CR LF fehlt");
  } else if (lineFeed && !carriageReturn) {
    fault(text.size() + 1, "Zeilenende LF ohne CR");
  }
  CheckCharacters(record);
  // In a line of another length the fields may have shifted, and checking them would report
  // follow-on faults. The exact length also ensures one entry in record.fields per layout field,
  // which CheckFields relies on when indexing.
  if (text.size() == expected) CheckFields(record);
  return true;
}

void RecordReader::CheckCharacters(RecordRead& record) const {
  for (std::size_t i = 0; i < record.line.size(); ++i) {
    const auto c = static_cast<unsigned char>(record.line[i]);
    // The two groups do not overlap, so a character yields at most one fault. A CR inside the line
    // is reported as a control character, since Next removes just the one at the end.
    if (IsUndefinedInCp1252(c)) {
      record.faults.push_back(
          {record.number, i + 1, Format("Zeichen 0x%02X gibt es in Windows-1252 nicht", c)});
    } else if (c < 0x20 || c == 0x7F) {
      record.faults.push_back({record.number, i + 1, Format("Steuerzeichen 0x%02X", c)});
    }
  }
}

void RecordReader::CheckFields(RecordRead& record) const {
  std::size_t from = 1;
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    const FieldSpec& field = layout_[i];
    if (const auto problem = FieldKindFault(field.kind, record.fields[i])) {
      // Format's %s needs terminated text, which a string_view does not promise, hence the copies.
      const std::string name(field.name);
      const std::string value(Trim(record.fields[i]));
      record.faults.push_back(
          {record.number, from,
           Format("Feld %zu %s (Stellen %zu-%zu): %s: '%s'", i + 1, name.c_str(), from,
                  from + field.width - 1, problem->c_str(), value.c_str())});
    }
    from += field.width;
  }
}

}  // namespace sstkez
