#include "files/balance/saldo_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace sstkez {
namespace {

// The digits of a double as SQLite prints it and as a double that PostgreSQL
// prints, or a decimal number converted to a double, reads back.
constexpr int kSignificantDigits = 15;

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The first comma becomes a point so that the text reads as a number.
void CommaToPoint(std::string& text) {
  const auto comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
}

// Position of the first "." or "," among the first ten characters.
std::size_t FindSeparator(const std::string& text) {
  const auto pos = text.find_first_of(".,");
  return (pos != std::string::npos && pos < 10) ? pos : std::string::npos;
}

}  // namespace

double ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Only a digit, or a point followed by a digit, starts a number.
  const bool starts =
      i < text.size() &&
      (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
  if (!starts) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // As strtod: an overflow reads as HUGE_VAL, an underflow (negative
    // exponent) as 0.
    const std::string_view number(text.data() + i,
                                  static_cast<std::size_t>(result.ptr - text.data()) - i);
    const auto exponent = number.find_first_of("eE");
    const bool underflow = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                           number[exponent + 1] == '-';
    value = underflow ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string FixedDecimals(double value, int decimals) {
  decimals = std::max(decimals, 0);
  if (!std::isfinite(value)) {
    std::array<char, 16> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ec == std::errc() ? result.ptr : buffer.data());
  }
  // The value as the engine prints it: its 15 significant digits and the
  // power of ten of the first ("d.dddddddddddddde+XX").
  std::array<char, 32> printed;
  const auto result = std::to_chars(printed.data(), printed.data() + printed.size(), value,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  if (result.ec != std::errc()) return std::string();
  const std::string_view text(printed.data(),
                              static_cast<std::size_t>(result.ptr - printed.data()));
  const bool negative = text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = first; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  // digits[0] stands for 10^exponent: as whole digits and fraction digits
  // with the point after `point` digits.
  long point = exponent + 1;
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const std::size_t whole = static_cast<std::size_t>(point);
  const std::size_t keep = whole + static_cast<std::size_t>(decimals);
  if (digits.size() < keep) digits.append(keep - digits.size(), '0');
  // Half away from zero, on the decimal digits: a first dropped digit of 5
  // or more rounds the magnitude up.
  const bool up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[i - 1];
    }
  }
  std::size_t wholeDigits = digits.size() - static_cast<std::size_t>(decimals);
  std::size_t lead = 0;
  while (lead + 1 < wholeDigits && digits[lead] == '0') ++lead;
  std::string out = negative ? "-" : "";
  out.append(digits, lead, wholeDigits - lead);
  if (decimals > 0) out.append(".").append(digits, wholeDigits, std::string::npos);
  return out;
}

void FormatSignedAmount(std::string& text) {
  CommaToPoint(text);
  const double value = ReadDecimal(text);
  text = PadLeft(FixedDecimals(std::fabs(value), 2), 10);
  text[0] = value < 0 ? '-' : '+';
}

void SetDecimalComma(std::string& text) {
  if (text == ".00") {
    text = "0,00";
    return;
  }
  const auto sep = FindSeparator(text);
  if (sep == std::string::npos) {
    text += ",00";
  } else {
    text[sep] = ',';
  }
}

void HoursToHoursMinutes(std::string& text) {
  if (text.empty()) {
    text = "0,00";
    return;
  }
  const auto sep = FindSeparator(text);
  if (sep == std::string::npos) {
    text += ",00";
    return;
  }
  const std::string whole = text.substr(0, sep);
  const std::string_view fraction = std::string_view(text).substr(sep, 4);
  // Only a point is a decimal separator here: ",5" reads as 0.
  const double minutes = (fraction[0] == '.' ? ReadDecimal(fraction) : 0.0) * 60.0;
  if (minutes == 0.0) {
    text = whole + ",00";
    return;
  }
  std::string digits = FixedDecimals(minutes, 0);
  // Zero-fill to two digits after a sign, as "%02.0f" does.
  const std::size_t signLength = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  if (digits.size() < 2) digits.insert(signLength, 2 - digits.size(), '0');
  text = whole + "," + digits.substr(0, 2);
}

void FormatFlexValue(std::string& text) {
  CommaToPoint(text);
  const double value = ReadDecimal(text);
  text = value < 0 ? PadLeft(FixedDecimals(-value, 2), 6) + "-"
                   : PadLeft(FixedDecimals(value, 2), 6) + " ";
  const auto point = text.find('.');
  if (point != std::string::npos) text[point] = ',';
  if (text.size() > 8) text.erase(0, text.size() - 8);
}

}  // namespace sstkez
