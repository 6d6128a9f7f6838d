// The product's configuration file: two-line records whose values are stored
// Blowfish-encrypted as upper-case hexadecimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/blowfish.h"

namespace sstkez {

// Fixed relative path of the configuration file (backslashes; see HostPath).
inline constexpr std::string_view kIniPath = "..\\..\\Files\\Quorvanta.Ini";

// Environment settings that supply the cipher key.
inline constexpr const char* kCipherKeyEnv = "SSTKEZ_INI_CIPHER_KEY";
inline constexpr const char* kCipherKeyFileEnv = "SSTKEZ_INI_CIPHER_KEY_FILE";

// Result of the last lookup.
struct IniEntry {
  std::string section;  // at most 200 characters
  std::int32_t number = 0;
  std::string key;    // at most 200 characters
  std::string value;  // decrypted after a match; empty when nothing matched
};

// Reads the cipher key: SSTKEZ_INI_CIPHER_KEY, else the first line (without
// line end) of the file named by SSTKEZ_INI_CIPHER_KEY_FILE. Returns nullopt
// when neither yields a key.
std::optional<std::string> ReadIniCipherKey();

// Converts `digitCount / 2` digit pairs of `text` into `out`; returns the
// number of bytes written. Digit value: code - 55 for "A".."F", code - 48 for
// every other character (so lower-case hex gives wrong bytes by design).
std::size_t HexToBytes(std::string_view text, std::size_t digitCount, unsigned char* out);

// Decrypts an encrypted value under `key`. The plain value ends at its first
// zero byte. `schedule` is the process-wide key schedule: built here and
// overwritten with zeros before returning.
std::string DecryptIniValue(std::string_view hex, std::string_view key,
                            BlowfishSchedule& schedule);

// Inverse of DecryptIniValue (used by the administration tool and tests).
// Pads with zero bytes to a multiple of 8; wipes `schedule` afterwards.
std::string EncryptIniValue(std::string_view plain, std::string_view key,
                            BlowfishSchedule& schedule);

// Looks up a record: it matches when its section equals `section`, or its key
// equals `key`, or its number equals `number`. The first match in file order
// wins and its value is decrypted under `cipherKey`. A missing file or no
// match gives an entry with number 0 and empty texts.
IniEntry ReadIniEntry(std::string_view section, std::string_view key, std::int32_t number,
                      const std::string& filePath, std::string_view cipherKey,
                      BlowfishSchedule& schedule);

// Writes (or replaces) the record of `key` in the file: section line
// ";<section>;" and entry line "<number>;<key>;<encrypted value>". Returns
// false when the file cannot be written.
bool WriteIniRecord(const std::string& filePath, std::string_view section, std::int32_t number,
                    std::string_view key, std::string_view plainValue, std::string_view cipherKey);

}  // namespace sstkez
