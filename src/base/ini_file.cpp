#include "base/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "base/text.h"

namespace sstkez {
namespace {

constexpr std::size_t kSectionLineBuffer = 200;  // at most 198 characters and the line feed
constexpr std::size_t kEntryLineBuffer = 400;    // at most 398 characters and the line feed
constexpr std::size_t kFieldCapacity = 200;
constexpr std::size_t kNumberCapacity = 11;
constexpr std::size_t kDigitsPerBlock = 16;
static_assert(kMaxIniValueLength == kFieldCapacity / kDigitsPerBlock * 8);
// The plain text of the key check value: two whole blocks, no zero byte.
constexpr std::string_view kKeyCheckText = "sstkez key check";
static_assert(kKeyCheckText.size() % 8 == 0);

// The file's bytes; nullopt, with the system's reason in `failure` when
// given, when it cannot be read whole (missing, a folder, no permission).
std::optional<std::string> LoadFile(const std::string& path, std::string* failure = nullptr) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string content;
  bool ok = file != nullptr;
  if (ok) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
      content.append(chunk, n);
    ok = std::ferror(file) == 0;
  }
  if (!ok && failure != nullptr) *failure = path + ": " + std::strerror(errno);
  if (file != nullptr) std::fclose(file);
  if (!ok) return std::nullopt;
  return content;
}

// One line as fgets reads it from a file opened in Windows text mode.
struct Line {
  std::string text;       // without the line end
  std::size_t begin = 0;  // offsets of the raw bytes in the file, line end included
  std::size_t end = 0;
  bool atFileEnd = false;  // stopped by the end of the file, not by a line end or a full buffer
};

// Reads the file's lines the way fgets does with a buffer of `bufferSize`
// bytes: at most bufferSize - 1 characters, the line feed counting as one; CR
// LF arrives as a line feed, a CR elsewhere is an ordinary character. A line
// that does not fit ends after bufferSize - 1 characters and its rest is read
// as the next line.
class LineReader {
 public:
  explicit LineReader(std::string_view content) : content_(content) {}

  std::optional<Line> Next(std::size_t bufferSize) {
    if (pos_ >= content_.size()) return std::nullopt;
    Line line;
    line.begin = pos_;
    for (;;) {
      if (line.text.size() + 1 >= bufferSize) break;  // full buffer
      if (pos_ >= content_.size()) {
        line.atFileEnd = true;
        break;
      }
      const char c = content_[pos_];
      if (c == '\n') {
        pos_ += 1;
        break;
      }
      if (c == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') {
        pos_ += 2;
        break;
      }
      line.text.push_back(c);
      pos_ += 1;
    }
    line.end = pos_;
    return line;
  }

 private:
  std::string_view content_;
  std::size_t pos_ = 0;
};

// atoi on at most kNumberCapacity characters; values beyond the 32-bit range
// are clamped to it.
std::int32_t ToNumber(std::string_view text) {
  text = text.substr(0, kNumberCapacity);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The text between the first and the second ";" and the text after the
// second; nullopt when the line has fewer than two ";".
struct Split {
  std::string_view head, middle, tail;
};
std::optional<Split> SplitLine(std::string_view line) {
  const auto first = line.find(';');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = line.find(';', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return Split{line.substr(0, first), line.substr(first + 1, second - first - 1),
               line.substr(second + 1)};
}

IniEntry ParseRecord(std::string_view sectionLine, std::string_view entryLine) {
  IniEntry entry;
  if (const auto s = SplitLine(sectionLine)) entry.section = Cut(s->middle, kFieldCapacity);
  if (const auto e = SplitLine(entryLine)) {
    entry.number = ToNumber(e->head);
    entry.key = Cut(e->middle, kFieldCapacity);
    entry.value = Cut(e->tail, kFieldCapacity);
  } else {
    entry.number = ToNumber(entryLine.substr(0, entryLine.find(';')));
  }
  return entry;
}

struct Record {
  Line sectionLine, entryLine;
  IniEntry entry;
};

// Every complete record; `dangling` receives a last line without partner.
std::vector<Record> ReadRecords(std::string_view content, std::optional<Line>* dangling) {
  std::vector<Record> records;
  LineReader reader(content);
  for (;;) {
    auto first = reader.Next(kSectionLineBuffer);
    if (!first) break;
    auto second = reader.Next(kEntryLineBuffer);
    if (!second) {
      if (dangling != nullptr) *dangling = std::move(first);
      break;
    }
    IniEntry entry = ParseRecord(first->text, second->text);
    records.push_back(Record{std::move(*first), std::move(*second), std::move(entry)});
  }
  return records;
}

std::uint32_t LoadLittleEndian(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t word, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

void InitFromText(BlowfishSchedule& schedule, std::string_view key) {
  BlowfishInit(schedule, reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

}  // namespace

std::string IniFileReadFailure(const std::string& path) {
  std::string failure;
  LoadFile(path, &failure);
  return failure;
}

std::optional<std::string> ReadIniCipherKey(std::string* failure) {
  if (const char* key = std::getenv(kCipherKeyEnv); key != nullptr && *key != '\0') {
    return std::string(key);
  }
  const char* keyFile = std::getenv(kCipherKeyFileEnv);
  if (keyFile == nullptr || *keyFile == '\0') return std::nullopt;
  const auto content = LoadFile(keyFile, failure);
  if (!content) return std::nullopt;
  std::string key = content->substr(0, content->find('\n'));
  if (!key.empty() && key.back() == '\r') key.pop_back();
  if (key.empty()) return std::nullopt;
  return key;
}

std::size_t HexToBytes(std::string_view text, std::size_t digitCount, unsigned char* out) {
  const std::size_t pairs = std::min(digitCount, text.size()) / 2;
  const auto digit = [](char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= 'A' && code <= 'F' ? code - 55 : code - 48;
  };
  for (std::size_t i = 0; i < pairs; ++i) {
    out[i] = static_cast<unsigned char>((16 * digit(text[2 * i]) + digit(text[2 * i + 1])) & 0xFF);
  }
  return pairs;
}

namespace {

// Every decrypted byte, padding included.
std::string DecryptBlocks(std::string_view hex, std::string_view key, BlowfishSchedule& schedule) {
  InitFromText(schedule, key);
  std::string plain;
  for (std::size_t start = 0; start + kDigitsPerBlock <= hex.size(); start += kDigitsPerBlock) {
    unsigned char block[8];
    HexToBytes(hex.substr(start, kDigitsPerBlock), kDigitsPerBlock, block);
    std::uint32_t left = LoadLittleEndian(block);
    std::uint32_t right = LoadLittleEndian(block + 4);
    BlowfishDecrypt(schedule, left, right);
    StoreLittleEndian(left, block);
    StoreLittleEndian(right, block + 4);
    plain.append(reinterpret_cast<const char*>(block), sizeof block);
  }
  BlowfishWipe(schedule);
  return plain;
}

}  // namespace

std::string DecryptIniValue(std::string_view hex, std::string_view key,
                            BlowfishSchedule& schedule) {
  std::string plain = DecryptBlocks(hex, key, schedule);
  plain.erase(std::min(plain.find('\0'), plain.size()));
  return plain;
}

bool PlausibleIniValue(std::string_view hex, std::string_view key, BlowfishSchedule& schedule) {
  const std::string plain = DecryptBlocks(hex, key, schedule);
  const std::size_t end = std::min(plain.find('\0'), plain.size());
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; };
  return std::none_of(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(end), control) &&
         std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(end), plain.end(),
                     [](char c) { return c == '\0'; });
}

std::string EncryptIniValue(std::string_view plain, std::string_view key,
                            BlowfishSchedule& schedule) {
  InitFromText(schedule, key);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t start = 0; start < plain.size(); start += 8) {
    unsigned char block[8] = {};
    const auto part = plain.substr(start, 8);
    std::copy(part.begin(), part.end(), block);
    std::uint32_t left = LoadLittleEndian(block);
    std::uint32_t right = LoadLittleEndian(block + 4);
    BlowfishEncrypt(schedule, left, right);
    StoreLittleEndian(left, block);
    StoreLittleEndian(right, block + 4);
    for (unsigned char byte : block) {
      hex.push_back(kDigits[byte >> 4]);
      hex.push_back(kDigits[byte & 0x0F]);
    }
  }
  BlowfishWipe(schedule);
  return hex;
}

KeyCheck CheckIniCipherKey(const std::string& filePath, std::string_view cipherKey,
                           BlowfishSchedule& schedule) {
  const auto records = ListIniRecords(filePath);
  const auto check = std::find_if(records.begin(), records.end(),
                                  [](const IniEntry& r) { return r.key == kKeyCheckName; });
  if (check == records.end()) return KeyCheck::kNoCheckValue;
  // Every byte counts, padding included: a wrong key matches 16 fixed bytes
  // with a chance of 2^-128.
  if (check->value.size() != kKeyCheckText.size() * 2) return KeyCheck::kWrong;
  return DecryptBlocks(check->value, cipherKey, schedule) == kKeyCheckText ? KeyCheck::kRight
                                                                           : KeyCheck::kWrong;
}

bool WriteIniKeyCheck(const std::string& filePath, std::int32_t number,
                      std::string_view cipherKey) {
  if (number == 0) return false;
  return WriteIniRecord(filePath, kKeyCheckName, number, kKeyCheckName, kKeyCheckText, cipherKey);
}

IniEntry ReadIniEntry(std::string_view section, std::string_view key, std::int32_t number,
                      const std::string& filePath, std::string_view cipherKey,
                      BlowfishSchedule& schedule) {
  const auto content = LoadFile(filePath);
  if (!content) return IniEntry{};
  LineReader reader(*content);
  for (;;) {
    const auto first = reader.Next(kSectionLineBuffer);
    if (!first) return IniEntry{};
    const auto second = reader.Next(kEntryLineBuffer);
    if (!second) return IniEntry{};
    IniEntry entry = ParseRecord(first->text, second->text);
    if (entry.section == section || entry.key == key || entry.number == number) {
      entry.plausible = PlausibleIniValue(entry.value, cipherKey, schedule);
      entry.value = DecryptIniValue(entry.value, cipherKey, schedule);
      entry.matched = true;
      return entry;
    }
  }
}

std::vector<IniEntry> ListIniRecords(const std::string& filePath) {
  std::vector<IniEntry> entries;
  const auto content = LoadFile(filePath);
  if (!content) return entries;
  for (auto& record : ReadRecords(*content, nullptr)) entries.push_back(std::move(record.entry));
  return entries;
}

bool WriteIniRecord(const std::string& filePath, std::string_view section, std::int32_t number,
                    std::string_view key, std::string_view plainValue, std::string_view cipherKey) {
  const auto hasAny = [](std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
  };
  if (key.empty() || hasAny(section, std::string_view(";\r\n\0", 4)) ||
      hasAny(key, std::string_view(";\r\n\0", 4)) ||
      hasAny(plainValue, std::string_view("\0", 1))) {
    return false;
  }
  BlowfishSchedule schedule;
  const std::string hex = EncryptIniValue(plainValue, cipherKey, schedule);
  const std::string sectionLine =
      Format(";%.*s;", static_cast<int>(section.size()), section.data());
  const std::string entryLine = Format("%d;%.*s;%s", static_cast<int>(number),
                                       static_cast<int>(key.size()), key.data(), hex.c_str());
  if (section.size() > kFieldCapacity || key.size() > kFieldCapacity ||
      hex.size() > kFieldCapacity || sectionLine.size() + 2 > kSectionLineBuffer ||
      entryLine.size() + 2 > kEntryLineBuffer) {
    return false;
  }
  const std::string record = sectionLine + "\r\n" + entryLine + "\r\n";

  // A missing file is created; a file that exists but cannot be read is left alone.
  std::string content;
  if (const auto existing = LoadFile(filePath)) {
    content = *existing;
  } else {
    std::error_code ec;
    if (std::filesystem::exists(filePath, ec) || ec) return false;
  }

  std::optional<Line> dangling;
  const auto records = ReadRecords(content, &dangling);
  const auto same = std::find_if(records.begin(), records.end(),
                                 [&](const Record& r) { return r.entry.key == key; });
  std::string updated;
  if (same != records.end()) {
    // The lines before and after are read exactly as before: the reader
    // continues after the new record where it continued after the old one.
    updated =
        content.substr(0, same->sectionLine.begin) + record + content.substr(same->entryLine.end);
  } else {
    const std::size_t insertAt = dangling ? dangling->begin : content.size();
    std::string separator;
    if (!records.empty() && records.back().entryLine.end == insertAt &&
        records.back().entryLine.atFileEnd) {
      separator = "\r\n";  // the last line had no line end
    }
    updated = content.substr(0, insertAt) + separator + record + content.substr(insertAt);
  }

  std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
  out.write(updated.data(), static_cast<std::streamsize>(updated.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace sstkez
