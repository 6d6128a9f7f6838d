/*
 * Turns the balance values of one badge into the fixed-width texts of its output line. One table
 * gives each field's width, alignment and starting text, and both resetting and the final line
 * formatting run from it. The Set functions pass groups of values through the number formatters
 * into the record, so a group that is not set keeps its starting texts. The formatters limit large
 * numbers themselves, because the layout would otherwise cut off characters and show a wrong
 * amount.
 */
#include "files/balance/saldo_record.h"

#include <algorithm>
#include <array>

#include "files/balance/saldo_format.h"

namespace sstkez {
namespace {

constexpr FieldSpec Amount(std::string_view name) {
  return {name, 10, FieldKind::kAmount, Align::kLeft, Overflow::kCut, kSaldoZeroAmount};
}
constexpr FieldSpec Flex(std::string_view name) {
  return {name, 20, FieldKind::kText, Align::kLeft, Overflow::kCut};
}

// The entries must stand in the order of SaldoField, whose values index the record. Moving one
// without the other would give a value the width and starting text of a different field.
constexpr FieldSpec kLayout[kSaldoFieldCount] = {
    {"Idn", 50, FieldKind::kText, Align::kLeft, Overflow::kCut},
    {"Sto", 8, FieldKind::kText, Align::kLeft, Overflow::kCut},
    {"Liz", 5, FieldKind::kText, Align::kLeft, Overflow::kCut},
    {"Mnd", 5, FieldKind::kText, Align::kLeft, Overflow::kCut},
    {"W01", 8, FieldKind::kDate, Align::kLeft, Overflow::kCut},
    Amount("W02"),
    Amount("W03"),
    Amount("W04"),
    Amount("W05"),
    Amount("W06"),
    Amount("W07"),
    Amount("W08"),
    Amount("W09"),
    Amount("W10"),
    Amount("W11"),
    Amount("W12"),
    Amount("W13"),
    Amount("W14"),
    Amount("W15"),
    Amount("W16"),
    Flex("F01"),
    Flex("F02"),
    Flex("F03"),
    Flex("F04"),
    Flex("F05"),
    Flex("F06"),
    Flex("F07"),
    Flex("F08"),
    Flex("F09"),
    Flex("F10"),
    {"Akp", 5, FieldKind::kNumber, Align::kRight, Overflow::kCut, "   -1"},
};

constexpr std::int64_t kMaxFieldMinutes = 59999999;  // 999 999 hours 59 minutes

}  // namespace

Layout SaldoLayout() { return kLayout; }

void InitSaldoRecord(SaldoRecord& record) { ResetRecord(kLayout, record); }

void ResetSaldoValues(SaldoValues& values) { values = SaldoValues{}; }

std::string& FlexField(SaldoRecord& record, int number) {
  // Relies on kF01 to kF10 being consecutive: number 1 is kF01 itself, while 0 would reach W16 and
  // 11 would reach Akp.
  return record[static_cast<std::size_t>(kF01 + number - 1)];
}

std::string FormatSaldoRecord(const SaldoRecord& record) { return FormatRecord(kLayout, record); }

std::string FormatHolidayField(double value) {
  // Only an exact zero takes the text without a sign; 0.001 goes on through the rounding and sign
  // steps.
  if (value == 0.0) return kSaldoZeroAmount;
  std::string text = FixedDecimals(value, 2);
  // Nine characters of |v| fit beside the sign.
  const std::size_t digits = text.size() - (text[0] == '-' ? 1 : 0);
  // Tested on the rounded text: 999999.996 becomes 1000000.00, which has ten characters, and is
  // replaced by the bound.
  if (digits > 9) text = value < 0 ? "-999999.99" : "999999.99";
  FormatSignedAmount(text);
  SetDecimalComma(text);
  return text;
}

std::string FormatDayBalanceField(std::int64_t minutes) {
  // The bound keeps the hours to the six places between sign and comma: 59999999 minutes give
  // 99999998 hundredths, shown as 999999 hours and 59 minutes.
  minutes = std::clamp(minutes, -kMaxFieldMinutes, kMaxFieldMinutes);
  // The field shows the hours rounded to hundredths, then those hundredths
  // as minutes rounded again: 125 minutes are 2.08 hours, shown "2,05".
  // Neither rounding can meet a tie (a third of a hundredth is the finest
  // step of the first, a tenth of a minute that of the second), so whole
  // numbers give what rounding the decimal texts gives.
  const std::int64_t size = minutes < 0 ? -minutes : minutes;
  // Adding half the divisor makes the integer division round: 125 minutes give 1253 / 6 = 208
  // hundredths.
  const std::int64_t hundredths = (size * 10 + 3) / 6;
  // Here 8 hundredths give 53 / 10 = 5 minutes. Even 99 hundredths give only 59, so nothing
  // carries into the hours.
  const std::int64_t shown = (hundredths % 100 * 6 + 5) / 10;
  std::array<char, 10> text;
  text.fill(' ');
  text[0] = minutes < 0 ? '-' : '+';
  text[7] = ',';
  text[8] = static_cast<char>('0' + shown / 10);
  text[9] = static_cast<char>('0' + shown % 10);
  std::size_t at = 7;
  std::int64_t hours = hundredths / 100;
  // Runs at least once, so that zero hours still show a 0 before the comma.
  do {
    text[--at] = static_cast<char>('0' + hours % 10);
    hours /= 10;
  } while (hours > 0);
  return std::string(text.data(), text.size());
}

std::string FormatAkpField(std::int64_t status) {
  // Both bounds fit five characters, so the padding length cannot go below zero.
  const std::string digits = std::to_string(std::clamp<std::int64_t>(status, -9999, 99999));
  return std::string(5 - std::min<std::size_t>(digits.size(), 5), ' ') + digits;
}

void SetCarryOverFields(SaldoRecord& record, const SaldoValues& values) {
  record[kW03] = FormatHolidayField(values.UVJ);
  record[kW04] = FormatHolidayField(values.ULJ);
  record[kW08] = FormatHolidayField(values.UAN);
}

void SetHolidayDayFields(SaldoRecord& record, const SaldoValues& values) {
  record[kW05] = FormatHolidayField(values.UGE);
  record[kW06] = FormatHolidayField(values.UVP);
  record[kW07] = FormatHolidayField(values.URS);
}

void SetDayBalanceFields(SaldoRecord& record, const SaldoValues& values) {
  const auto& day = values.DayBalance;
  // An empty balance date is allowed and gives an empty field.
  record[kW01] = values.BalanceDate.substr(0, 8);
  record[kW02] = FormatDayBalanceField(day[0]);
  for (std::size_t i = 0; i < 6; ++i) record[kW09 + i] = FormatDayBalanceField(day[i + 1]);
  // One operand is widened before adding, so two balances near the 32-bit limit cannot overflow.
  record[kW15] = FormatDayBalanceField(std::int64_t{day[0]} + day[1]);
  record[kW16] = FormatDayBalanceField(std::int64_t{day[1]} + day[2]);
}

void SetAkpField(SaldoRecord& record, const SaldoValues& values) {
  record[kAkp] = FormatAkpField(values.TagAkp);
}

}  // namespace sstkez
