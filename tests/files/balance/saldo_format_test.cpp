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

void ExpectInPlace(void (*convert)(std::string&), const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    std::string text = c.in;
    convert(text);
    EXPECT_EQ(text, c.out) << "input \"" << c.in << "\"";
  }
}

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

TEST(FixedDecimalsTest, RoundsTheBinaryValue) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {12.5, "12.50"}, {-3, "-3.00"},     {0.125, "0.12"},  // exact binary tie: to even
      {0.375, "0.38"}, {2.675, "2.67"},                     // 2.675 is stored slightly below
      {1.005, "1.00"}, {-0.001, "-0.00"}, {1e6, "1000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedDecimals(c.value, 2), c.text) << c.value;
  EXPECT_EQ(FixedDecimals(59.4, 0), "59");
}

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
