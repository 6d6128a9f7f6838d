/*
 * Pins down the text conversions that turn a number into the signed, fixed-width amounts of a
 * balance line. Two of the functions return a result: ReadDecimal goes from text to double and
 * FixedDecimals from double to text. The others rewrite a string in place, so they can be chained,
 * and their tests share one table loop. The expected texts include overlong and unreadable input,
 * so they fix what happens at the edges as well as in the plain cases.
 */
#include "files/balance/saldo_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sstkez {
namespace {

struct TextCase {
  std::string in, out;
};

// Takes the converter as a plain function pointer, so one loop serves each function of the form
// void(std::string&). EXPECT rather than ASSERT lets the later cases run after a mismatch.
void ExpectInPlace(void (*convert)(std::string&), const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    // The conversion overwrites its argument, and the original is still needed for the failure
    // message.
    std::string text = c.in;
    convert(text);
    EXPECT_EQ(text, c.out) << "input \"" << c.in << "\"";
  }
}

// Reads the longest numeric prefix after leading white space and ignores the rest: "1,5" stops at
// the comma and gives 1. Without any digits the result is 0. Unlike strtod, the words "inf" and
// "nan" also give 0, while an overflowing exponent still gives HUGE_VAL.
TEST(ReadDecimalTest, ReadsLikeStrtodInTheClassicLocale) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"12.5", 12.5},  {"  -1.5x", -1.5}, {"+.5", 0.5},        {"\t7", 7.0},
      {"1e3", 1000.0}, {"3.", 3.0},       {".", 0.0},          {"", 0.0},
      {"-", 0.0},      {"--1", 0.0},      {"abc", 0.0},        {"inf", 0.0},
      {"nan", 0.0},    {"1,5", 1.0},      {"1e999", HUGE_VAL}, {"1e-999", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

// The value as the engines print it (15 significant digits), rounded half
// away from zero: SQLite and PostgreSQL deliver a stored number as doubles
// that differ at most beyond those digits.
TEST(FixedDecimalsTest, RoundsThePrintedDecimalHalfAwayFromZero) {
  const struct {
    double value;
    int decimals;
    std::string text;
  } cases[] = {
      // Halfway in decimal, not in binary (stored just below or above).
      {-482.825, 2, "-482.83"},
      {2.675, 2, "2.68"},
      {1.005, 2, "1.01"},
      {-0.005, 2, "-0.01"},
      {0.015, 2, "0.02"},
      // Halfway in binary too: away from zero, not to even.
      {0.125, 2, "0.13"},
      {-0.375, 2, "-0.38"},
      {2.5, 0, "3"},
      {-0.5, 0, "-1"},
      // Just below and just above the half within the 15 digits.
      {2.67499999999999, 2, "2.67"},
      {2.67500000000001, 2, "2.68"},
      {-0.00499999999999999, 2, "-0.00"},
      // Noise beyond 15 digits is not a value.
      {0.1 + 0.2, 2, "0.30"},
      {1.1 * 1.1, 2, "1.21"},
      {4.35 * 100, 0, "435"},
      // Carries through every digit.
      {9.995, 2, "10.00"},
      {-999999.995, 2, "-1000000.00"},
      {0.9999999, 0, "1"},
      // Plain values, zeros and signs as "%.2f" writes them.
      {12.5, 2, "12.50"},
      {-3, 2, "-3.00"},
      {0, 2, "0.00"},
      {-0.0, 2, "-0.00"},
      {-0.001, 2, "-0.00"},
      {5e-324, 2, "0.00"},
      {1e6, 2, "1000000.00"},
      {59.4, 0, "59"},
      {1.0005, 3, "1.001"},
      // Large values: 15 digits, then zeros.
      {123456789012.345, 2, "123456789012.35"},
      {1e20, 2, "100000000000000000000.00"},
      {1e23, 0, "100000000000000000000000"},
      {-1.7976931348623157e308, 0, "-17976931348623200" + std::string(292, '0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedDecimals(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
  // Infinity has no digits to round, so the number of decimals does not show in the text.
  EXPECT_EQ(FixedDecimals(HUGE_VAL, 2), "inf");
  EXPECT_EQ(FixedDecimals(-HUGE_VAL, 2), "-inf");
}

// The sign stands in the first place and the number is right-aligned behind it, so 999999.99 is
// the largest amount that keeps all its digits. Zero is written with a plus even when the input
// says "-0.00". A comma counts as a decimal separator here, unlike in ReadDecimal: "1,5" gives
// 1.50.
TEST(FormatSignedAmountTest, SignAndTenCharacters) {
  ExpectInPlace(FormatSignedAmount, {
                                        {"12.50", "+    12.50"},
                                        {"-3.00", "-     3.00"},
                                        {"0.00", "+     0.00"},
                                        {"-0.00", "+     0.00"},
                                        {"1,5", "+     1.50"},
                                        {"  -2x", "-     2.00"},
                                        {"abc", "+     0.00"},
                                        {"999999.99", "+999999.99"},
                                        {"1234567.00", "+234567.00"},  // the sign takes a digit
                                        {"12345678.00", "+2345678.00"},
                                    });
}

// Only the first dot or comma is changed, so "1.2.3" keeps its second dot. Text without a
// separator gets ",00" appended, and a leading separator gets a zero in front, as ".00" shows.
TEST(SetDecimalCommaTest, FirstSeparatorOrAppended) {
  ExpectInPlace(SetDecimalComma, {
                                     {".00", "0,00"},
                                     {"+    12.50", "+    12,50"},
                                     {"12", "12,00"},
                                     {"1,5", "1,5"},
                                     {"1.2.3", "1,2.3"},
                                     {"", ",00"},
                                     {"12345678901.5", "12345678901.5,00"},
                                 });
}

// The fraction, cut to three digits, is multiplied by 60 and rounded: .98 * 60 = 58.8 gives 59.
// Sign and padding stay as they are, so a signed amount can be passed in. Rounded minutes are not
// carried into the hours. With two decimals that cannot matter, since .99 * 60 = 59.4 gives 59.
TEST(HoursToHoursMinutesTest, DecimalHoursBecomeMinutes) {
  ExpectInPlace(HoursToHoursMinutes, {
                                         {"", "0,00"},
                                         {"2.25", "2,15"},
                                         {"-1.50", "-1,30"},
                                         {"+     0.00", "+     0,00"},
                                         {"+     1.98", "+     1,59"},
                                         {"0.05", "0,03"},
                                         {"3", "3,00"},
                                         {"1,5", "1,00"},      // a comma fraction reads as 0
                                         {"0.12345", "0,07"},  // ".123" * 60 = 7.38
                                         {"0.9999", "0,60"},   // ".999" * 60 = 59.94
                                         {"12345678901.5", "12345678901.5,00"},
                                     });
}

// Moves the sign from the front to the last place: "-1,30" becomes two blanks, "1,30" and a minus.
// A positive value ends in a blank instead, so that the digits of both line up. Dot and comma are
// both read, and text without a number counts as zero.
TEST(FormatFlexValueTest, EightCharactersWithTrailingSign) {
  ExpectInPlace(FormatFlexValue, {
                                     {"2,15", "  2,15 "},
                                     {"-1,30", "  1,30-"},
                                     {"7.25", "  7,25 "},
                                     {"-2.00", "  2,00-"},
                                     {"12345.50", "2345,50 "},
                                     {"-12345.50", "2345,50-"},
                                     {"999.99", "999,99 "},
                                     {"abc", "  0,00 "},
                                 });
}

}  // namespace
}  // namespace sstkez
