// The product's configuration file: two-line records whose values are stored
// Blowfish-encrypted as upper-case hexadecimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/blowfish.h"

namespace sstkez {

// Fixed relative path of the configuration file (backslashes; see HostPath).
inline constexpr std::string_view kIniPath = "..\\..\\Files\\Quorvanta.Ini";

// Environment settings that supply the cipher key.
inline constexpr const char* kCipherKeyEnv = "SSTKEZ_INI_CIPHER_KEY";
inline constexpr const char* kCipherKeyFileEnv = "SSTKEZ_INI_CIPHER_KEY_FILE";

// The longest plain value a record can hold: its encrypted field holds 200
// hexadecimal digits, 12 blocks of 8 bytes.
inline constexpr std::size_t kMaxIniValueLength = 96;

// Result of the last lookup.
struct IniEntry {
  std::string section;  // at most 200 characters
  std::int32_t number = 0;
  std::string key;        // at most 200 characters
  std::string value;      // decrypted after a match; empty when nothing matched
  bool matched = false;   // a record answered the lookup
  bool plausible = true;  // the value decrypted as a right key decrypts it (PlausibleIniValue)
};

// Reads the cipher key: SSTKEZ_INI_CIPHER_KEY, else the first line (without
// line end) of the file named by SSTKEZ_INI_CIPHER_KEY_FILE. Returns nullopt
// when neither yields a key; `failure`, when given, then gets the key file's
// path and the system's reason if the file cannot be read.
std::optional<std::string> ReadIniCipherKey(std::string* failure = nullptr);

// "<path>: <reason>" when the file at `path` cannot be read whole (missing,
// a folder, no permission), else "".
std::string IniFileReadFailure(const std::string& path);

// Whether the digits `hex` decrypt with `key` to what a value encrypted with
// that key gives: text without control characters, followed by zero bytes
// only. A wrong key gives random bytes, which seldom pass. Wipes `schedule`.
bool PlausibleIniValue(std::string_view hex, std::string_view key, BlowfishSchedule& schedule);

// Key of the record whose value checks the cipher key: a fixed text
// encrypted with the key of the file's values (WriteIniKeyCheck). A file
// without it is read as before, where only PlausibleIniValue hints at a
// wrong key.
inline constexpr std::string_view kKeyCheckName = "SSTKEZ_KEY_CHECK";

enum class KeyCheck {
  kNoCheckValue,  // no key check record, or the file cannot be read
  kRight,         // the check value decrypts to the fixed text under the key
  kWrong,         // it does not: the file's values were encrypted with another key
};

// Checks `cipherKey` against the first record whose key is kKeyCheckName,
// found by its key alone (not by ReadIniEntry's match rule, which an earlier
// record with an empty section would answer). Wipes `schedule`.
KeyCheck CheckIniCipherKey(const std::string& filePath, std::string_view cipherKey,
                           BlowfishSchedule& schedule);

// Writes (or replaces) the key check record for `cipherKey` with
// WriteIniRecord: section and key kKeyCheckName, number `number`, which must
// not be 0 (a record numbered 0 would answer every lookup). Returns false as
// WriteIniRecord does.
bool WriteIniKeyCheck(const std::string& filePath, std::int32_t number, std::string_view cipherKey);

// Converts `digitCount / 2` digit pairs of `text` into `out` (never reading
// beyond the text: `digitCount` is cut to its length); returns the number of
// bytes written. Digit value: code - 55 for "A".."F", code - 48 for
// every other character (so lower-case hex gives wrong bytes by design).
std::size_t HexToBytes(std::string_view text, std::size_t digitCount, unsigned char* out);

// Decrypts an encrypted value under `key`. The plain value ends at its first
// zero byte. `schedule` is the process-wide key schedule: built here and
// overwritten with zeros before returning.
std::string DecryptIniValue(std::string_view hex, std::string_view key, BlowfishSchedule& schedule);

// Inverse of DecryptIniValue (used by the administration tool and tests).
// Pads with zero bytes to a multiple of 8; wipes `schedule` afterwards.
std::string EncryptIniValue(std::string_view plain, std::string_view key,
                            BlowfishSchedule& schedule);

// Looks up a record: it matches when its section equals `section`, or its key
// equals `key`, or its number equals `number`. The first match in file order
// wins and its value is decrypted under `cipherKey`. A missing file or no
// match gives an entry with number 0 and empty texts.
//
// Lines are read as fgets reads a file opened in Windows text mode, on every
// host: CR LF arrives as one line feed (a CR elsewhere is a character), and
// the section line's buffer holds 199 characters, the entry line's 399, the
// line feed included. Malformed input is handled so:
// - An over-long line is read in pieces: the first 199 (399) characters form
//   the line and the rest, up to its line end, is read as the next line.
// - A last line without line end is read as a line.
// - An entry line with fewer than two ";" has an empty key and an empty value;
//   its number is read from the text before the first ";" (the whole line if
//   there is none). The number text is cut to 11 characters and a number
//   beyond the 32-bit range is clamped to it.
// - Section, key and value are cut to 200 characters.
// - A value whose length is not a multiple of 16 digits decrypts only its
//   whole 16-digit groups; the trailing partial group is ignored.
// - Non-hex characters are converted by the digit rule of HexToBytes (code -
//   48) and give wrong bytes, never an error.
IniEntry ReadIniEntry(std::string_view section, std::string_view key, std::int32_t number,
                      const std::string& filePath, std::string_view cipherKey,
                      BlowfishSchedule& schedule);

// All records of the file in file order, split as ReadIniEntry splits them;
// `value` holds the stored (encrypted) text and `matched` is false. A missing
// file gives no records; a last line without partner is left out.
std::vector<IniEntry> ListIniRecords(const std::string& filePath);

// Writes (or replaces) the record of `key` in the file: section line
// ";<section>;" and entry line "<number>;<key>;<encrypted value>", each ending
// in CR LF. The first record whose key equals `key` is replaced in place;
// otherwise the record is added after the last complete record (a last line
// without partner stays last). Every other byte of the file is kept. Returns
// false when the file cannot be read or written, or when the record would not
// read back as written: empty key, ";" or a line end in section or key, a zero
// byte in the value, or a field or line beyond its capacity.
bool WriteIniRecord(const std::string& filePath, std::string_view section, std::int32_t number,
                    std::string_view key, std::string_view plainValue, std::string_view cipherKey);

}  // namespace sstkez
