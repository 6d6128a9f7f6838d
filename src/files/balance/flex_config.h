// The flexible balance columns F01..F10, configured in "SaldoKEZ.ini".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/balance/saldo_record.h"

namespace sstkez {

inline constexpr std::size_t kMaxFlexEntries = 9;
inline constexpr std::size_t kMaxFlexCodes = 8;
inline constexpr std::size_t kFlexLabelWidth = 12;
inline constexpr std::size_t kFlexLinePiece = 99;
inline constexpr const char* kFlexConfigFile = "SaldoKEZ.ini";

// One configured flexible field.
struct FlexEntry {
  std::string key;                 // first three characters of its "F" line
  std::string label;               // at most 12 characters, empty without a "T" line
  std::vector<std::string> codes;  // 1..8 codes of three characters, in line order
};

// The configured entries in file order, at most kMaxFlexEntries.
struct FlexConfig {
  std::vector<FlexEntry> entries;
};

// Reads `directory`/"SaldoKEZ.ini" (default: the working directory) into
// `config`, replacing what it held. Returns 1 when at least one entry was
// read; 0 when none was or the file cannot be opened (no message). Lines
// are read in pieces of 99 characters; reading stops once 9 entries are held.
int ReadFlexConfig(FlexConfig& config, const std::filesystem::path& directory = {});

// Replaces the codes of `entry` by those of the field line `line`, which
// includes its last character (normally the line feed): from the fourth
// character on, items separated by "," or "=" with blanks and tabs ignored;
// an item counts with its first three characters when it has at least three;
// the last character closes the last item without joining it. Codes beyond
// the eighth are ignored. Returns 1 if at least one code was stored, else 0.
int ParseFlexCodes(std::string_view line, FlexEntry& entry);

// Returns the value that `code` stands for (day balances in minutes); 0 for
// an unknown code. Codes compare exactly.
double GetFlexValue(std::string_view code, const SaldoValues& values);

// Returns the field number of a key: its two characters after the first read
// as a decimal integer (leading white space and a sign accepted, no digits
// give 0). Only 1..10 address a field.
int FlexFieldNumber(std::string_view key);

// For each entry in order whose field number n is 1..10: adds the values of
// its codes to values.FlexSum[n-1] and sets field F n to the label
// ("%-12s") and the formatted sum ("%8s"), 20 characters. An entry whose
// first code is SA1..SA7 shows the sum (minutes) as hours and minutes.
void FillFlexFields(const FlexConfig& config, SaldoRecord& record, SaldoValues& values);

}  // namespace sstkez
