// Number-to-text conversions of the balance file. Every number is written and
// read with the classic "C" conventions (decimal point) whatever the process
// locale; the decimal comma is put in by these functions.
#pragma once

#include <string>
#include <string_view>

namespace sstkez {

// Reads a decimal number from the start of `text` like strtod in the "C"
// locale: leading white space and one sign are skipped, reading stops at the
// first character that cannot continue the number. Returns 0 when no number
// starts there. Words such as "inf" or "nan" are not numbers here.
double ReadDecimal(std::string_view text);

// Returns `value` with exactly `decimals` decimals and a decimal point, no
// width ("%.*f", a minus sign also where a negative value rounds to zero).
// The value is taken as the engines print it, rounded to 15 significant
// decimal digits, and that decimal number is rounded half away from zero:
// the same stored number gives the same text on every engine and host
// (-482.825 gives "-482.83", 2.675 "2.68", 0.125 "0.13"). Infinities and
// NaN give "inf", "-inf" and "nan".
std::string FixedDecimals(double value, int decimals);

// Turns a decimal number in `text` into a signed ten-character amount: the
// first comma becomes a point, the text is read as a number v, |v| is written
// with two decimals right-aligned in ten characters ("%10.2f") and its first
// character is replaced by "-" when v < 0, else by "+". Exactly ten characters
// when |v| < 1 000 000 after rounding; beyond that the sign replaces a digit.
void FormatSignedAmount(std::string& text);

// Puts in the decimal comma: ".00" becomes "0,00"; otherwise the first "." or
// "," among the first ten characters becomes ","; without one, ",00" is
// appended.
void SetDecimalComma(std::string& text);

// Turns decimal hours into hours, comma and two-digit minutes: an empty text
// becomes "0,00"; a text without "." or "," among its first ten characters
// gets ",00" appended; otherwise the part before the separator is kept as it
// is (sign and blanks included) and the separator with at most three following
// characters, read as a fraction (a comma reads as 0), gives the minutes
// fraction * 60, written as ",MM" ("%02.0f", first two characters), or ",00"
// when they are exactly 0.
void HoursToHoursMinutes(std::string& text);

// Turns a decimal number in `text` into the eight-character value of a
// flexible column: the first comma becomes a point, the number v is written
// as "%6.2f-" of -v when v < 0, else "%6.2f ", its first point becomes a comma,
// and of a longer result only the last eight characters remain.
void FormatFlexValue(std::string& text);

}  // namespace sstkez
