/*
 * Builds the flexible columns of a balance line from a text configuration. ReadFlexConfig collects
 * the "F" lines through ParseFlexCodes and attaches the "T" labels to them. For each badge
 * FillFlexFields then adds up the coded values through GetFlexValue and formats each sum. It reads
 * and updates SaldoValues, so the balance queries have to fill that structure first.
 */
#include "files/balance/flex_config.h"

#include <algorithm>
#include <array>
#include <utility>

#include "files/balance/saldo_format.h"
#include "files/balance/text_pieces.h"

namespace sstkez {
namespace {

// The digit range also guards GetFlexValue, which turns the digit into an index: "SA1" gives 0,
// "SA7" gives 6.
bool IsMinuteCode(std::string_view code) {
  return code.size() == 3 && code[0] == 'S' && code[1] == 'A' && code[2] >= '1' && code[2] <= '7';
}

// The label of a "T" line: from its fifth character to the end less the last
// character (the line feed), at most 12 characters.
std::string LabelOf(std::string_view line) {
  // Without this exit the unsigned line.size() - 5 could wrap around. "T01=Urlaub\n" has 11
  // characters and yields the six of "Urlaub".
  if (line.size() <= 5) return std::string();
  return std::string(line.substr(4, std::min(line.size() - 5, kFlexLabelWidth)));
}

void ApplyLabel(std::string_view line, FlexConfig& config) {
  std::string label = LabelOf(line);
  if (label.empty()) return;
  const std::string_view number = line.substr(1, 2);
  // Only entries already read can match, so a "T" line has to follow its "F" line. Where entries
  // share a number, the first gets the label.
  for (auto& entry : config.entries) {
    if (std::string_view(entry.key).substr(1, 2) == number) {
      entry.label = std::move(label);
      return;
    }
  }
}

std::string PadTo(std::string text, std::size_t width, bool left) {
  if (text.size() < width) {
    if (left) {
      text.append(width - text.size(), ' ');
    } else {
      text.insert(0, width - text.size(), ' ');
    }
  }
  return text;
}

}  // namespace

int ReadFlexConfig(FlexConfig& config, const std::filesystem::path& directory) {
  config.entries.clear();
  TextPieceReader reader(directory / kFlexConfigFile);
  if (!reader.IsOpen()) return 0;
  std::string line;
  while (config.entries.size() < kMaxFlexEntries && reader.Next(line, kFlexLinePiece)) {
    if (line[0] == 'F') {
      FlexEntry entry;
      if (ParseFlexCodes(line, entry) == 1) {
        entry.key = line.substr(0, 3);
        config.entries.push_back(std::move(entry));
      }
    } else if (line[0] == 'T') {
      ApplyLabel(line, config);
    }
  }
  return config.entries.empty() ? 0 : 1;
}

int ParseFlexCodes(std::string_view line, FlexEntry& entry) {
  entry.codes.clear();
  std::string item;
  for (std::size_t i = 3; i < line.size(); ++i) {
    const char c = line[i];
    // The "=" after the key closes an empty item, which the size test drops. "F01=SA1,UVJ\n" gives
    // SA1 at the comma and UVJ at the line feed.
    if (c == ',' || c == '=' || i + 1 == line.size()) {
      if (item.size() == 3 && entry.codes.size() < kMaxFlexCodes) entry.codes.push_back(item);
      item.clear();
    } else if (c != ' ' && c != '\t' && item.size() < 3) {
      item += c;
    }
  }
  return entry.codes.empty() ? 0 : 1;
}

double GetFlexValue(std::string_view code, const SaldoValues& values) {
  if (IsMinuteCode(code)) return values.DayBalance[static_cast<std::size_t>(code[2] - '1')];
  const std::pair<std::string_view, double> table[] = {
      {"UVJ", values.UVJ}, {"ULJ", values.ULJ}, {"UAN", values.UAN}, {"UGE", values.UGE},
      {"UVP", values.UVP}, {"URS", values.URS}, {"SVJ", values.SVJ}, {"SAN", values.SAN},
      {"SGE", values.SGE}, {"SVP", values.SVP}, {"SRS", values.SRS}, {"SAT", values.SAT},
  };
  for (const auto& [name, value] : table) {
    if (name == code) return value;
  }
  return 0.0;
}

int FlexFieldNumber(std::string_view key) {
  // The min keeps substr from throwing on an empty key.
  const std::string_view digits = key.substr(std::min<std::size_t>(1, key.size()), 2);
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  int number = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    number = number * 10 + (digits[i] - '0');
  }
  return negative ? -number : number;
}

void FillFlexFields(const FlexConfig& config, SaldoRecord& record, SaldoValues& values) {
  for (const auto& entry : config.entries) {
    const int number = FlexFieldNumber(entry.key);
    if (number < 1 || number > 10) continue;
    // A reference, so entries with the same field number continue one sum and the last of them
    // writes the total.
    double& sum = values.FlexSum[static_cast<std::size_t>(number - 1)];
    for (const auto& code : entry.codes) sum += GetFlexValue(code, values);

    std::string text;
    if (!entry.codes.empty() && IsMinuteCode(entry.codes.front())) {
      // Balances of 90 and 45 minutes give 135, then "2.25" hours, then "2,15". FormatFlexValue
      // reads this back as 2.15 and PadTo widens the result to eight characters.
      text = FixedDecimals(sum / 60.0, 2);
      HoursToHoursMinutes(text);
    } else {
      text = FixedDecimals(sum, 2);
    }
    FormatFlexValue(text);
    FlexField(record, number) =
        PadTo(entry.label.substr(0, kFlexLabelWidth), kFlexLabelWidth, true) +
        PadTo(text, 8, false);
  }
}

}  // namespace sstkez
