/*
 * Follows balance values on their way into the output line. Formatters turn single numbers into
 * field texts, the Set functions place these texts in a SaldoRecord, and FormatSaldoRecord joins
 * the fields into one line of fixed length. The tests check each stage by itself and then the
 * positions in the finished line, since a single field of the wrong width would shift everything
 * after it. InitSaldoRecord and ResetSaldoValues bring the record and the values back to their
 * starting state.
 */
#include "files/balance/saldo_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "files/balance/saldo_format.h"

namespace sstkez {
namespace {

// A balance line: 431 characters of fields, then "x".
constexpr std::size_t kLineLength = 432;

// Exactly zero has a blank in place of the sign, while a value that only rounds to zero has a
// plus: 0.004 and -0.004 both give "+     0,00". Values too large for the field stop at 999999,99,
// also when only the rounding would take them over, as with 999999.996.
TEST(SaldoFieldTest, HolidayField) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {12.5, "+    12,50"},      {-3, "-     3,00"},         {0, "      0,00"},
      {0.004, "+     0,00"},     {-0.004, "+     0,00"},     {0.005, "+     0,01"},
      {999999.99, "+999999,99"}, {999999.996, "+999999,99"}, {1e6, "+999999,99"},
      {-2e7, "-999999,99"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHolidayField(c.value), c.text) << c.value;
}

// Whole minutes become hours and minutes: 125 = 2 * 60 + 5 gives 2,05. Zero carries a plus here,
// unlike in the holiday field. The limit is 59999999 = 999999 * 60 + 59, and larger amounts of
// either sign stop there.
TEST(SaldoFieldTest, DayBalanceField) {
  const struct {
    std::int64_t minutes;
    std::string text;
  } cases[] = {
      {125, "+     2,05"},      {-90, "-     1,30"},         {-59, "-     0,59"},
      {1439, "+    23,59"},     {0, "+     0,00"},           {119, "+     1,59"},
      {60, "+     1,00"},       {-1, "-     0,01"},          {59999999, "+999999,59"},
      {60000000, "+999999,59"}, {-4294967294, "-999999,59"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDayBalanceField(c.minutes), c.text) << c.minutes;
}

// The field as the decimal texts give it: the hours with two decimals, as a
// signed amount, its hundredths as minutes.
std::string DayBalanceByTexts(std::int64_t minutes) {
  // Two decimals are enough to get the minute back: 125 / 60 is printed as 2.08, and .08 * 60 =
  // 4.8 rounds to 5. The rounding to hundredths is off by at most 0.005 hours, or 0.3 minutes,
  // which is less than the half minute that would change the result.
  std::string text = FixedDecimals(static_cast<double>(minutes) / 60.0, 2);
  FormatSignedAmount(text);
  HoursToHoursMinutes(text);
  return text;
}

TEST(SaldoFieldTest, DayBalanceFieldAsTheDecimalTextsGiveIt) {
  // Every value up to 20 000 hours either way, then steps across the range
  // up to the largest shown, and the values around each power of ten.
  std::vector<std::int64_t> values;
  for (std::int64_t m = -1200000; m <= 1200000; ++m) values.push_back(m);
  // 997 leaves 37 when divided by 60, which has no common factor with 60, so the steps run through
  // all sixty minute values while the hours grow.
  for (std::int64_t m = 1200001; m <= 59999999; m += 997) {
    values.push_back(m);
    values.push_back(-m);
  }
  // power * 6 minutes are power / 10 hours, so 10 stands for 1 hour and 100 for 10 hours. These
  // are the places where the hours gain a digit and the padding changes.
  for (std::int64_t power = 10; power <= 100000000; power *= 10) {
    for (std::int64_t near = power * 6 - 70; near <= power * 6 + 70; ++near) {
      // Above this limit the two ways differ by design: the direct formatter stops at its largest
      // value, while the signed amount loses its leading digit.
      if (near > 59999999) break;
      values.push_back(near);
      values.push_back(-near);
    }
  }
  values.push_back(59999999);
  values.push_back(-59999999);
  std::size_t differing = 0;
  for (const std::int64_t m : values) {
    const std::string expected = DayBalanceByTexts(m);
    // The counter rises only on a mismatch, because && evaluates it last. Ten failures are printed
    // in full and the others only counted, so a general error does not flood the log with millions
    // of lines.
    if (FormatDayBalanceField(m) != expected && ++differing <= 10) {
      ADD_FAILURE() << m << ": " << FormatDayBalanceField(m) << " instead of " << expected;
    }
  }
  EXPECT_EQ(differing, 0u);
}

// Right-aligned in five characters. The minus takes one of them, so the lower limit is -9999 while
// the upper one is 99999.
TEST(SaldoFieldTest, AkpField) {
  const struct {
    std::int64_t status;
    std::string text;
  } cases[] = {
      {2, "    2"},     {-1, "   -1"},     {0, "    0"},      {99999, "99999"},
      {-9999, "-9999"}, {100000, "99999"}, {-10000, "-9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAkpField(c.status), c.text) << c.status;
}

// One field of each kind is filled first, so that a field which the initialisation leaves alone
// shows up in the line.
TEST(SaldoRecordTest, InitClearsTheRecordAndSetsInitialTexts) {
  SaldoRecord record(kSaldoFieldCount);
  record[kIdn] = "4711";
  record[kW01] = "20240131";
  record[kW02] = "+     2,05";
  record[kF10] = "ZG  12,5%  ZK     7%";
  record[kAkp] = "    2";
  InitSaldoRecord(record);

  const std::string line = FormatSaldoRecord(record);
  ASSERT_EQ(line.size(), kLineLength);
  // 50 + 8 + 5 + 5 + 8 = 76 characters come before the first amount.
  EXPECT_EQ(line.substr(0, 76), std::string(76, ' '));  // Idn .. W01
  // Fifteen amounts of ten characters, W02 to W16, hold the text of a zero holiday value, with no
  // sign.
  for (std::size_t pos = 76; pos < 226; pos += 10) EXPECT_EQ(line.substr(pos, 10), "      0,00");
  EXPECT_EQ(line.substr(226, 200), std::string(200, ' '));  // F01 .. F10
  EXPECT_EQ(line.substr(426), "   -1x");
}

TEST(SaldoRecordTest, FieldsAtTheirPositions) {
  // Each field full to its width with its own character; then one character
  // too many in every field, which must not move a later field.
  const struct {
    SaldoField field;
    std::size_t position, width;  // position counted from 1
  } layout[] = {
      {kIdn, 1, 50},   {kSto, 51, 8},   {kLiz, 59, 5},   {kMnd, 64, 5},   {kW01, 69, 8},
      {kW02, 77, 10},  {kW03, 87, 10},  {kW09, 147, 10}, {kW16, 217, 10}, {kF01, 227, 20},
      {kF02, 247, 20}, {kF10, 407, 20}, {kAkp, 427, 5},
  };
  // With extra = 1 each listed text is one character too long and has to be cut to its width.
  for (const std::size_t extra : {0, 1}) {
    SaldoRecord record(kSaldoFieldCount);
    InitSaldoRecord(record);
    char mark = 'A';
    for (const auto& f : layout) record[f.field] = std::string(f.width + extra, mark++);
    const std::string line = FormatSaldoRecord(record);
    ASSERT_EQ(line.size(), kLineLength) << "extra " << extra;
    EXPECT_EQ(line.back(), 'x');
    mark = 'A';
    for (const auto& f : layout) {
      EXPECT_EQ(line.substr(f.position - 1, f.width), std::string(f.width, mark++))
          << "field at " << f.position << ", extra " << extra;
    }
  }
}

TEST(SaldoRecordTest, ShortValuesAreBlankFilledOnTheRight) {
  SaldoRecord record(kSaldoFieldCount);
  InitSaldoRecord(record);
  record[kIdn] = "0815";
  record[kSto] = "60714";
  record[kAkp] = "    2";
  const std::string line = FormatSaldoRecord(record);
  EXPECT_EQ(line.substr(0, 58), "0815" + std::string(46, ' ') + "60714   ");
  EXPECT_EQ(line.substr(426), "    2x");
}

// The number counts from 1, and the result is a reference into the record, so assigning to it
// changes the field itself.
TEST(SaldoRecordTest, FlexFieldByNumber) {
  SaldoRecord record(kSaldoFieldCount);
  FlexField(record, 1) = "one";
  FlexField(record, 10) = "ten";
  EXPECT_EQ(record[kF01], "one");
  EXPECT_EQ(record[kF10], "ten");
}

// The status goes back to -1, not 0, which matches the "   -1" of a freshly initialised record.
// The high indexes 6 and 9 show that the reset reaches far into both arrays.
TEST(SaldoValuesTest, ResetForANewBadge) {
  SaldoValues values;
  values.BalanceDate = "20240131";
  values.DayBalance[6] = 5;
  values.UVJ = values.SAT = 1.5;
  values.FlexSum[9] = 3;
  values.TagAkp = 2;
  ResetSaldoValues(values);
  EXPECT_EQ(values.BalanceDate, "");
  EXPECT_EQ(values.DayBalance[6], 0);
  EXPECT_EQ(values.UVJ, 0);
  EXPECT_EQ(values.SAT, 0);
  EXPECT_EQ(values.FlexSum[9], 0);
  EXPECT_EQ(values.TagAkp, -1);
}

// The amounts differ from one another, so two swapped fields would be noticed. The first day
// balance goes to W02 and the next six to W09 to W14. W15 and W16 are sums of neighbours: first
// plus second, and second plus third.
TEST(SaldoValuesTest, FoundRowsFillTheirFields) {
  SaldoRecord record(kSaldoFieldCount);
  InitSaldoRecord(record);
  SaldoValues values;
  values.UVJ = 12.5;
  values.ULJ = -3;
  values.UAN = 0;
  values.UGE = 30;
  values.UVP = 0.25;
  values.URS = 29.75;
  values.BalanceDate = "20240131";
  values.DayBalance = {125, -90, 0, 1439, -59, 60, 119};
  values.TagAkp = 2;

  SetCarryOverFields(record, values);
  EXPECT_EQ(record[kW03], "+    12,50");
  EXPECT_EQ(record[kW04], "-     3,00");
  EXPECT_EQ(record[kW08], "      0,00");
  SetHolidayDayFields(record, values);
  EXPECT_EQ(record[kW05], "+    30,00");
  EXPECT_EQ(record[kW06], "+     0,25");
  EXPECT_EQ(record[kW07], "+    29,75");
  SetDayBalanceFields(record, values);
  EXPECT_EQ(record[kW01], "20240131");
  EXPECT_EQ(record[kW02], "+     2,05");
  EXPECT_EQ(record[kW09], "-     1,30");
  EXPECT_EQ(record[kW10], "+     0,00");
  EXPECT_EQ(record[kW11], "+    23,59");
  EXPECT_EQ(record[kW12], "-     0,59");
  EXPECT_EQ(record[kW13], "+     1,00");
  EXPECT_EQ(record[kW14], "+     1,59");
  EXPECT_EQ(record[kW15], "+     0,35");  // 125 - 90
  EXPECT_EQ(record[kW16], "-     1,30");  // -90 + 0
  SetAkpField(record, values);
  EXPECT_EQ(record[kAkp], "    2");
  EXPECT_EQ(FormatSaldoRecord(record).size(), kLineLength);
}

// Twice the largest 32-bit value is 4294967294, which would wrap to -2 in 32 bits. The sums
// therefore have to be formed in 64 bits before the formatter limits them.
TEST(SaldoValuesTest, DayBalanceSumsDoNotOverflow) {
  SaldoRecord record(kSaldoFieldCount);
  SaldoValues values;
  const auto max = std::numeric_limits<std::int32_t>::max();
  values.DayBalance = {max, max, std::numeric_limits<std::int32_t>::min(), 0, 0, 0, 0};
  SetDayBalanceFields(record, values);
  EXPECT_EQ(record[kW15], "+999999,59");
  EXPECT_EQ(record[kW16], "-     0,01");  // max + min = -1
}

}  // namespace
}  // namespace sstkez
