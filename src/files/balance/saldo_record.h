// The balance record (one line per badge) and the balance values of one badge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/layout.h"

namespace sstkez {

// One line of the balance file: a record of the balance layout, its fields
// addressed by these names.
enum SaldoField {
  kIdn,  // badge number
  kSto,  // site code of the badge
  kLiz,  // licence
  kMnd,  // tenant number
  kW01,  // balance date yyyymmdd
  kW02,
  kW03,
  kW04,
  kW05,
  kW06,
  kW07,
  kW08,
  kW09,
  kW10,
  kW11,
  kW12,
  kW13,
  kW14,
  kW15,
  kW16,
  kF01,
  kF02,
  kF03,
  kF04,
  kF05,
  kF06,
  kF07,
  kF08,
  kF09,
  kF10,
  kAkp,  // traffic-light account status
};
using SaldoRecord = Record;

// The balance layout: Idn 50, Sto 8, Liz 5, Mnd 5, W01 8, W02..W16 10,
// F01..F10 20, Akp 5. Every field is cut to its width, so no field moves;
// W02..W16 start as "      0,00" and Akp as "   -1".
Layout SaldoLayout();

// The numbers of one badge, filled by the balance queries and read by the
// flexible columns. A default-constructed instance is the state of a new
// badge.
struct SaldoValues {
  std::string BalanceDate;                   // yyyymmdd, at most 8 characters
  std::array<std::int32_t, 7> DayBalance{};  // day balances 1..7 in minutes (SA1..SA7)
  double UVJ = 0;
  double ULJ = 0;
  double UGE = 0;
  double UVP = 0;
  double URS = 0;
  double UAN = 0;
  double SVJ = 0;
  double SGE = 0;
  double SVP = 0;
  double SRS = 0;
  double SAN = 0;
  double SAT = 0;
  std::array<double, 10> FlexSum{};  // running sums of the flexible columns 1..10
  std::int32_t TagAkp = -1;
};

inline constexpr std::size_t kSaldoFieldCount = 31;

// The text a holiday or day-balance field holds before any value is found.
inline constexpr const char* kSaldoZeroAmount = "      0,00";

// Sets every field to its initial value: empty, W02..W16 "      0,00" and
// Akp "   -1".
void InitSaldoRecord(SaldoRecord& record);

// Clears the values for a new badge: every number and the balance date
// zero or empty, TagAkp -1.
void ResetSaldoValues(SaldoValues& values);

// Returns the flexible field F01..F10 of `record` by its number.
// REQUIRES: 1 <= number <= 10.
std::string& FlexField(SaldoRecord& record, int number);

// Returns the balance line (431 characters and the "x");
// the caller adds CR LF.
std::string FormatSaldoRecord(const SaldoRecord& record);

// Returns the text of a holiday field: "      0,00" for a value exactly zero,
// otherwise the value with two decimals as a signed ten-character amount with
// a decimal comma ("+    12,50", "-     3,00"). A value that does not fit
// (|v| of 1 000 000 or more after rounding) is shown as the largest amount of
// its sign, "+999999,99" or "-999999,99".
std::string FormatHolidayField(double value);

// Returns the text of a day-balance field for whole minutes: the sign, then
// hours and two-digit minutes separated by a comma, right-aligned in ten
// characters ("+     2,05" for 125, "-     1,30" for -90, "+     0,00" for
// 0). Minutes beyond +-59 999 999 are shown as "+999999,59" or "-999999,59".
std::string FormatDayBalanceField(std::int64_t minutes);

// Returns the Akp text: the status right-aligned in five characters ("%5ld").
// A status outside -9999..99999 is shown as the nearest of the two bounds.
std::string FormatAkpField(std::int64_t status);

// Writes the holiday carry-over fields from a found row:
// W03 <- UVJ, W04 <- ULJ, W08 <- UAN.
void SetCarryOverFields(SaldoRecord& record, const SaldoValues& values);

// Writes the holiday-day fields from a found row: W05 <- UGE, W06 <- UVP,
// W07 <- URS.
void SetHolidayDayFields(SaldoRecord& record, const SaldoValues& values);

// Writes the day-balance fields from a found row: W01 <- balance date,
// W02 <- day balance 1, W09..W14 <- day balances 2..7, W15 <- balances 1 + 2,
// W16 <- balances 2 + 3 (minutes added before converting).
void SetDayBalanceFields(SaldoRecord& record, const SaldoValues& values);

// Writes Akp from TagAkp.
void SetAkpField(SaldoRecord& record, const SaldoValues& values);

}  // namespace sstkez
