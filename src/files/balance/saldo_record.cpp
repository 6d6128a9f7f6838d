#include "files/balance/saldo_record.h"

#include <algorithm>
#include <array>

#include "files/balance/saldo_format.h"

namespace sstkez {
namespace {

struct SaldoField {
  std::string SaldoRecord::*member;
  std::size_t width;
};

// The line layout, in file order.
constexpr std::array<SaldoField, kSaldoFieldCount> kSaldoLayout = {{
    {&SaldoRecord::Idn, 50}, {&SaldoRecord::Sto, 8},  {&SaldoRecord::Liz, 5},
    {&SaldoRecord::Mnd, 5},  {&SaldoRecord::W01, 8},  {&SaldoRecord::W02, 10},
    {&SaldoRecord::W03, 10}, {&SaldoRecord::W04, 10}, {&SaldoRecord::W05, 10},
    {&SaldoRecord::W06, 10}, {&SaldoRecord::W07, 10}, {&SaldoRecord::W08, 10},
    {&SaldoRecord::W09, 10}, {&SaldoRecord::W10, 10}, {&SaldoRecord::W11, 10},
    {&SaldoRecord::W12, 10}, {&SaldoRecord::W13, 10}, {&SaldoRecord::W14, 10},
    {&SaldoRecord::W15, 10}, {&SaldoRecord::W16, 10}, {&SaldoRecord::F01, 20},
    {&SaldoRecord::F02, 20}, {&SaldoRecord::F03, 20}, {&SaldoRecord::F04, 20},
    {&SaldoRecord::F05, 20}, {&SaldoRecord::F06, 20}, {&SaldoRecord::F07, 20},
    {&SaldoRecord::F08, 20}, {&SaldoRecord::F09, 20}, {&SaldoRecord::F10, 20},
    {&SaldoRecord::Akp, 5},
}};

constexpr std::array<std::string SaldoRecord::*, 15> kAmountFields = {
    &SaldoRecord::W02, &SaldoRecord::W03, &SaldoRecord::W04, &SaldoRecord::W05, &SaldoRecord::W06,
    &SaldoRecord::W07, &SaldoRecord::W08, &SaldoRecord::W09, &SaldoRecord::W10, &SaldoRecord::W11,
    &SaldoRecord::W12, &SaldoRecord::W13, &SaldoRecord::W14, &SaldoRecord::W15, &SaldoRecord::W16,
};

constexpr std::array<std::string SaldoRecord::*, 10> kFlexFields = {
    &SaldoRecord::F01, &SaldoRecord::F02, &SaldoRecord::F03, &SaldoRecord::F04, &SaldoRecord::F05,
    &SaldoRecord::F06, &SaldoRecord::F07, &SaldoRecord::F08, &SaldoRecord::F09, &SaldoRecord::F10,
};

constexpr std::int64_t kMaxFieldMinutes = 59999999;  // 999 999 hours 59 minutes

}  // namespace

void InitSaldoRecord(SaldoRecord& record) {
  for (const auto& field : kSaldoLayout) (record.*field.member).clear();
  for (auto member : kAmountFields) record.*member = kSaldoZeroAmount;
  record.Akp = "   -1";
}

void ResetSaldoValues(SaldoValues& values) { values = SaldoValues{}; }

std::string& FlexField(SaldoRecord& record, int number) {
  return record.*kFlexFields[static_cast<std::size_t>(number - 1)];
}

std::string FormatSaldoRecord(const SaldoRecord& record) {
  std::string line;
  line.reserve(kSaldoLineLength);
  for (const auto& field : kSaldoLayout) {
    const std::string& value = record.*field.member;
    line.append(value, 0, field.width);
    line.append(field.width - std::min(value.size(), field.width), ' ');
  }
  line += 'x';
  return line;
}

std::string FormatHolidayField(double value) {
  if (value == 0.0) return kSaldoZeroAmount;
  std::string text = FixedDecimals(value, 2);
  // Nine characters of |v| fit beside the sign.
  const std::size_t digits = text.size() - (text[0] == '-' ? 1 : 0);
  if (digits > 9) text = value < 0 ? "-999999.99" : "999999.99";
  FormatSignedAmount(text);
  SetDecimalComma(text);
  return text;
}

std::string FormatDayBalanceField(std::int64_t minutes) {
  minutes = std::clamp(minutes, -kMaxFieldMinutes, kMaxFieldMinutes);
  std::string text = FixedDecimals(static_cast<double>(minutes) / 60.0, 2);
  FormatSignedAmount(text);
  HoursToHoursMinutes(text);
  return text;
}

std::string FormatAkpField(std::int64_t status) {
  const std::string digits = std::to_string(std::clamp<std::int64_t>(status, -9999, 99999));
  return std::string(5 - std::min<std::size_t>(digits.size(), 5), ' ') + digits;
}

void SetCarryOverFields(SaldoRecord& record, const SaldoValues& values) {
  record.W03 = FormatHolidayField(values.UVJ);
  record.W04 = FormatHolidayField(values.ULJ);
  record.W08 = FormatHolidayField(values.UAN);
}

void SetHolidayDayFields(SaldoRecord& record, const SaldoValues& values) {
  record.W05 = FormatHolidayField(values.UGE);
  record.W06 = FormatHolidayField(values.UVP);
  record.W07 = FormatHolidayField(values.URS);
}

void SetDayBalanceFields(SaldoRecord& record, const SaldoValues& values) {
  const auto& day = values.DayBalance;
  record.W01 = values.BalanceDate.substr(0, 8);
  record.W02 = FormatDayBalanceField(day[0]);
  std::string* const laterDays[] = {&record.W09, &record.W10, &record.W11,
                                    &record.W12, &record.W13, &record.W14};
  for (std::size_t i = 0; i < 6; ++i) *laterDays[i] = FormatDayBalanceField(day[i + 1]);
  record.W15 = FormatDayBalanceField(std::int64_t{day[0]} + day[1]);
  record.W16 = FormatDayBalanceField(std::int64_t{day[1]} + day[2]);
}

void SetAkpField(SaldoRecord& record, const SaldoValues& values) {
  record.Akp = FormatAkpField(values.TagAkp);
}

}  // namespace sstkez
