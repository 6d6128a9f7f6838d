/*
 * Feeds one input to the readers of outside data and compares their answers with a second, simpler
 * computation made here, so that wrong results show up as well as crashes. FindTarget looks a name
 * up in kTargets, and the function found there returns the text of the first mismatch, or an empty
 * text. Where an input holds several values, InputReader cuts them off its front in a fixed order.
 * The targets that read files write theirs into one shared scratch folder under a fixed name, so
 * each run overwrites the file of the run before it.
 */
#include "fuzz/targets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/run_control.h"
#include "base/ini_file.h"
#include "base/run_log.h"
#include "base/text.h"
#include "files/balance/bonus_file.h"
#include "files/balance/flex_config.h"
#include "files/balance/saldo_record.h"
#include "files/file_types.h"

namespace sstkez::fuzz {
namespace {

namespace fs = std::filesystem;

// A folder of this process for the files the readers read; removed at exit.
class ScratchDir {
 public:
  // Two random numbers in the name keep processes that run at the same time apart.
  // create_directories accepts a folder that already exists, so the separation rests on these
  // numbers alone.
  ScratchDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("sstkez-fuzz-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  // The error_code overload reports a failed removal instead of throwing, since an exception
  // leaving a destructor would end the program.
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }

  // Writes `content` to the file `name` in the folder, replacing it.
  fs::path Write(const std::string& name, std::string_view content) const {
    const fs::path file = path_ / name;
    // Binary mode keeps each CR, LF and zero byte as the input has it; trunc drops the rest of a
    // longer file from an earlier run.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream is closed on return, so the caller's reader opens a file whose buffer has been
    // written out.
    return file;
  }

 private:
  fs::path path_;
};

// The folder is made at the first call, so a process that runs only the command line target
// creates none.
const ScratchDir& Scratch() {
  static const ScratchDir dir;
  return dir;
}

// Reads an input front to back; reading past its end gives zeros and empty
// texts, so that every input is valid.
class InputReader {
 public:
  explicit InputReader(std::string_view input) : rest_(input) {}

  unsigned Byte() {
    if (rest_.empty()) return 0;
    // Going through unsigned char keeps bytes from 0x80 on positive where char is signed.
    const auto byte = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  // A text of at most `limit` bytes whose length is the next byte modulo limit + 1.
  std::string_view Text(std::size_t limit) {
    // With a limit of 56, a length byte of 60 asks for 60 % 57 = 3 bytes. A limit above 255 could
    // not be reached, because the length is a single byte.
    const std::size_t wanted = Byte() % (limit + 1);  // before rest_.size(): Byte() shortens it
    // An input that ends early gives what is left, so a text may be shorter than its length byte
    // says.
    const std::size_t length = std::min(wanted, rest_.size());
    const std::string_view text = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return text;
  }
  // Consumes nothing, so it belongs after the last Byte() or Text().
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// Makes input bytes readable in a failure message: "a" followed by a line feed is shown as
// "a\x0A". Quote and backslash are escaped too, so that different texts never look alike.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out += Format("\\x%02X", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The cipher functions fill a schedule that belongs to the caller; a word left standing after the
// call would be material derived from the key. Both the P array and the S-boxes have to be zero.
bool IsWiped(const BlowfishSchedule& schedule) {
  const auto zero = [](std::uint32_t word) { return word == 0; };
  if (!std::all_of(std::begin(schedule.p), std::end(schedule.p), zero)) return false;
  for (const auto& box : schedule.s) {
    if (!std::all_of(std::begin(box), std::end(box), zero)) return false;
  }
  return true;
}

// Leaves out `matched`, which belongs to the answer of a lookup and not to the stored record.
bool SameRecord(const IniEntry& a, const IniEntry& b) {
  return a.section == b.section && a.number == b.number && a.key == b.key && a.value == b.value;
}

std::string Describe(const IniEntry& e) {
  return Format("{section %s, number %d, key %s, value %s}", Quoted(e.section).c_str(),
                static_cast<int>(e.number), Quoted(e.key).c_str(), Quoted(e.value).c_str());
}

// --- configuration file ---------------------------------------------------

constexpr std::size_t kIniFieldCapacity = 200;
constexpr std::size_t kIniSectionLineCapacity = 198;  // the line feed takes the 200th byte
constexpr std::size_t kIniEntryLineCapacity = 398;

// What WriteIniRecord promises to store: no empty key, no ";", CR, LF or
// zero byte in section or key, no zero byte in the value, and every field
// and line within its capacity.
bool Storable(std::string_view section, std::int32_t number, std::string_view key,
              std::string_view plain) {
  // The length 4 is needed: without it the view would end before the zero byte, and that byte
  // would not be looked for.
  const std::string_view forbidden(";\r\n\0", 4);
  if (key.empty() || section.find_first_of(forbidden) != std::string_view::npos ||
      key.find_first_of(forbidden) != std::string_view::npos ||
      plain.find('\0') != std::string_view::npos) {
    return false;
  }
  // Each started block of 8 bytes becomes 16 hex digits: 9 bytes give (9 + 7) / 8 * 16 = 32, an
  // empty value gives 0. With a capacity of 200 digits, 96 bytes (192 digits) still fit and 97
  // (208 digits) do not.
  const std::size_t hexLength = (plain.size() + 7) / 8 * 16;
  // Number, one character, key, one character, hex digits. Number -5, key "PASS" and a value of 9
  // bytes make 2 + 1 + 4 + 1 + 32 = 40.
  const std::size_t entryLine = std::to_string(number).size() + 1 + key.size() + 1 + hexLength;
  // The line limit is the tighter one for a section: with its two extra characters, 196 is the
  // longest name that fits into 198.
  return section.size() <= kIniFieldCapacity && key.size() <= kIniFieldCapacity &&
         hexLength <= kIniFieldCapacity && section.size() + 2 <= kIniSectionLineCapacity &&
         entryLine <= kIniEntryLineCapacity;
}

// Encryption and decryption of a value without zero bytes. (Each key
// schedule costs about as much as the rest of a run: the target builds as
// few as it can.)
std::string CheckRoundTrip(std::string_view plain, std::string_view cipherKey,
                           BlowfishSchedule& schedule) {
  std::string value(plain);
  // Decrypted text holds no zero byte, which RunIniFile checks as well, so a value containing one
  // could not come back equal.
  std::erase(value, '\0');
  const std::string hex = EncryptIniValue(value, cipherKey, schedule);
  // Has to be tested before the decryption below, which uses the same schedule again.
  if (!IsWiped(schedule)) return "EncryptIniValue: key schedule not wiped";
  if (hex.size() != (value.size() + 7) / 8 * 16) return "EncryptIniValue: wrong length";
  if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
    return "EncryptIniValue: not upper-case hex";
  }
  if (DecryptIniValue(hex, cipherKey, schedule) != value) {
    return "DecryptIniValue: round trip changed " + Quoted(value);
  }
  if (!IsWiped(schedule)) return "DecryptIniValue: key schedule not wiped";
  return "";
}

// Checks the readers first and the writer last, because WriteIniRecord changes the file that the
// listing and the lookup are compared on.
std::string RunIniFile(std::string_view input) {
  InputReader in(input);
  // The order and the limits of these reads are the input format; changing them gives every stored
  // input another meaning. 56 bytes is the longest Blowfish key, and 220 lies above the field
  // capacity of 200, so that refusals occur too.
  const std::string cipherKey(in.Text(56));
  // Shifts the digit count handed to HexToBytes from two above the length of the text to two below
  // it.
  const unsigned digitShift = in.Byte() % 5;
  const std::string section(in.Text(220));
  const std::string key(in.Text(220));
  const unsigned high = in.Byte();
  // `high` is read in a statement of its own because the operands of | have no fixed order of
  // evaluation. The step through int16_t gives negative numbers too: the bytes FF FE become -2.
  const auto number = static_cast<std::int32_t>(static_cast<std::int16_t>(high << 8 | in.Byte()));
  const std::string plain(in.Text(120));
  const std::string_view content = in.Rest();
  BlowfishSchedule schedule{};

  // Hex digits: never more bytes than whole digit pairs of the text.
  const std::size_t digitCount =
      content.size() + 2 >= digitShift ? content.size() + 2 - digitShift : 0;
  // Ten characters with a shift of 1 claim 11 digits, and min(11, 10) / 2 = 5 bytes are expected.
  // The buffer has exactly that size, so a sixth byte written would fall outside it.
  std::vector<unsigned char> bytes(std::min(digitCount, content.size()) / 2);
  if (HexToBytes(content, digitCount, bytes.data()) != bytes.size()) {
    return "HexToBytes: wrong byte count";
  }

  const std::string path = Scratch().Write("Quorvanta.Ini", content).string();
  const std::vector<IniEntry> records = ListIniRecords(path);
  for (const IniEntry& r : records) {
    // The listing looks nothing up, so `matched` has to be false in each record.
    if (r.section.size() > kIniFieldCapacity || r.key.size() > kIniFieldCapacity ||
        r.value.size() > kIniFieldCapacity || r.matched) {
      return "ListIniRecords: " + Describe(r);
    }
  }

  // The lookup answers with the first listed record that matches.
  const IniEntry found = ReadIniEntry(section, key, number, path, cipherKey, schedule);
  if (!IsWiped(schedule)) return "ReadIniEntry: key schedule not wiped";
  // One equal field is enough: a record with the wanted number matches even when its section and
  // key differ. File order then decides between several candidates.
  const auto match = std::find_if(records.begin(), records.end(), [&](const IniEntry& r) {
    return r.section == section || r.key == key || r.number == number;
  });
  // Stays default-constructed when nothing matches, and the lookup has to answer with just that.
  IniEntry expected;
  if (match != records.end()) {
    expected = *match;
    // The listing hands out values still encrypted, while the lookup answers with plain text.
    expected.value = DecryptIniValue(match->value, cipherKey, schedule);
    expected.matched = true;
    // Only whole blocks of 16 digits count: 40 digits hold two of them, so at most 16 bytes of
    // plain text.
    if (expected.value.size() > match->value.size() / 16 * 8 ||
        expected.value.find('\0') != std::string::npos) {
      return "DecryptIniValue: plain text longer than its blocks or holding a zero byte";
    }
  }
  if (!SameRecord(found, expected) || found.matched != expected.matched) {
    return "ReadIniEntry: " + Describe(found) + " instead of " + Describe(expected);
  }

  // Writing a record: it reads back as written and every other record stays.
  const bool written = WriteIniRecord(path, section, number, key, plain, cipherKey);
  // Fails in both directions, for a record refused although it fits and for one accepted although
  // it does not.
  if (written != Storable(section, number, key, plain)) {
    return Format("WriteIniRecord: returned %s for section %s, key %s, value %s",
                  written ? "true" : "false", Quoted(section).c_str(), Quoted(key).c_str(),
                  Quoted(plain).c_str());
  }
  // A refused record leaves no stored value to read back, so the cipher functions are tried on the
  // value directly.
  if (!written) return CheckRoundTrip(plain, cipherKey, schedule);
  const std::vector<IniEntry> after = ListIniRecords(path);
  // The writer goes by the key alone, unlike the lookup: the first record with this key is
  // replaced, and without one a record is added at the end.
  const auto old =
      std::find_if(records.begin(), records.end(), [&](const IniEntry& r) { return r.key == key; });
  // For a new key this is records.size(), the place of the added record. The size check that
  // follows makes after[index] valid: 3 records and a new key give index 3 and 4 records
  // afterwards.
  const std::size_t index = static_cast<std::size_t>(old - records.begin());
  if (after.size() != records.size() + (old == records.end() ? 1 : 0)) {
    return Format("WriteIniRecord: %zu records became %zu", records.size(), after.size());
  }
  // Compares position by position, so a change in the order of the records fails as well.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != index && !SameRecord(records[i], after[i])) {
      return "WriteIniRecord: " + Describe(records[i]) + " became " + Describe(after[i]);
    }
  }
  // The write's encryption and this decryption are the round trip here.
  const IniEntry& stored = after[index];
  if (stored.section != section || stored.number != number || stored.key != key ||
      DecryptIniValue(stored.value, cipherKey, schedule) != plain) {
    return "WriteIniRecord: stored " + Describe(stored) + " for value " + Quoted(plain);
  }
  return "";
}

// --- "SaldoKEZ.ini" ---------------------------------------------------------

// Codes of three characters, none of them a separator or a blank.
std::string CheckCodes(const FlexEntry& entry) {
  if (entry.codes.size() > kMaxFlexCodes) return "more than eight codes";
  for (const std::string& code : entry.codes) {
    if (code.size() != 3 || code.find_first_of(", =\t") != std::string::npos) {
      return "code " + Quoted(code);
    }
  }
  return "";
}

std::string RunFlexConfig(std::string_view input) {
  Scratch().Write(kFlexConfigFile, input);
  FlexConfig config;
  config.entries.resize(3);  // replaced by the reader
  const int read = ReadFlexConfig(config, Scratch().path());
  // The result only tells whether any entry was read: 1 with entries, 0 without.
  if (read != (config.entries.empty() ? 0 : 1)) return "ReadFlexConfig: wrong result";
  if (config.entries.size() > kMaxFlexEntries) return "ReadFlexConfig: more than nine entries";
  for (const FlexEntry& entry : config.entries) {
    if (entry.key.size() != 3 || entry.key[0] != 'F' || entry.label.size() > kFlexLabelWidth ||
        entry.codes.empty()) {
      return "ReadFlexConfig: entry " + Quoted(entry.key) + " label " + Quoted(entry.label);
    }
    if (const std::string bad = CheckCodes(entry); !bad.empty()) return "ReadFlexConfig: " + bad;
  }

  // Each line on its own, line feed included, and the whole input as one line.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < input.size();) {
    // A last line without a line feed ends at the last byte: "a\nb" gives "a\n" and "b". An empty
    // input never gets here, so size() - 1 cannot wrap.
    const std::size_t end = std::min(input.find('\n', start), input.size() - 1);
    lines.push_back(input.substr(start, end + 1 - start));
    start = end + 1;
  }
  // For an empty input this is the only line, so the parser meets the empty text too.
  lines.push_back(input);
  for (const std::string_view line : lines) {
    FlexEntry entry;
    // Nine codes are one more than CheckCodes allows, and "old" would pass as a code by itself. A
    // parser that kept them instead of replacing them is therefore caught by the count.
    entry.codes.assign(9, "old");
    const int parsed = ParseFlexCodes(line, entry);
    if (parsed != (entry.codes.empty() ? 0 : 1)) return "ParseFlexCodes: wrong result";
    if (const std::string bad = CheckCodes(entry); !bad.empty()) return "ParseFlexCodes: " + bad;
  }

  // Sums of every kind of code, large enough to overflow the eight places.
  SaldoValues values;
  values.UVJ = 1234.5;
  values.ULJ = -0.25;
  values.SVJ = 99999.99;
  values.SAT = -7654321;
  // Gives balances of changing sign and growing size: 3700, -7400, 11100 and so on.
  for (std::size_t i = 0; i < values.DayBalance.size(); ++i) {
    values.DayBalance[i] =
        static_cast<std::int32_t>(i % 2 == 0 ? 1 : -1) * 3700 * static_cast<std::int32_t>(i + 1);
  }
  SaldoRecord record = NewRecord(SaldoLayout());
  // Taken before the fields are filled, as the measure for the length comparison at the end.
  const std::string blank = FormatSaldoRecord(record);
  FillFlexFields(config, record, values);
  for (int n = 1; n <= 10; ++n) {
    const std::string& field = FlexField(record, n);
    // A field no entry fills stays empty; a filled one is 20 characters wide however large its sum
    // is.
    if (!field.empty() && field.size() != 20) {
      return Format("FillFlexFields: F%02d is %s", n, Quoted(field).c_str());
    }
  }
  if (FormatSaldoRecord(record).size() != blank.size()) return "FillFlexFields: record length";
  return "";
}

// --- bonus file -------------------------------------------------------------

// The pieces the bonus reader sees: CR LF read as LF, lines cut into pieces
// of kPraemienLinePiece characters, a piece ending at its line feed.
std::vector<std::string> BonusPieces(std::string_view input) {
  // A second model of how the reader cuts its file, kept apart from the reader so that the two can
  // disagree.
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    // Only a CR directly before a LF is dropped; a single CR stays in the piece and counts towards
    // its length.
    if (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n') c = input[++i];
    piece += c;
    // A line that fills a piece exactly leaves its line feed as a piece of its own. clear() is
    // needed because a moved-from string has no specified content.
    if (c == '\n' || piece.size() == kPraemienLinePiece)
      pieces.push_back(std::move(piece)), piece.clear();
  }
  // The last piece needs no line feed. An input that ends with one adds nothing here, and an empty
  // input has no pieces.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::string CheckBonus(const PraemienEntry& entry) {
  const std::string& b = entry.bonus;
  // The layout is "ZG ", five characters, "%  ZK ", five characters and "%": 3 + 5 + 6 + 5 + 1 =
  // 20. The size is tested first because compare() at position 8 throws on a shorter text.
  if (b.size() != 20 || b.compare(0, 3, "ZG ") != 0 || b.compare(8, 6, "%  ZK ") != 0 ||
      b[19] != '%') {
    return "bonus text " + Quoted(b);
  }
  if (entry.pnr.find_first_of(" \r\n") != std::string::npos) {
    return "personnel number " + Quoted(entry.pnr);
  }
  return "";
}

std::string RunBonusFile(std::string_view input) {
  const std::string path = Scratch().Write("PraemienARVO.txt", input).string();
  RunLog log;
  std::vector<std::string> messages;
  log.SetObserver([&](std::string_view m) { messages.emplace_back(m); });
  PraemienList list;
  list.entries.resize(2);  // replaced by the reader
  // Any message in the log counts as a failure, even when the result is 1.
  if (ReadPraemienDaten(list, log, path) != 1 || !messages.empty()) {
    return "ReadPraemienDaten: failed on a readable file";
  }
  const std::vector<std::string> pieces = BonusPieces(input);
  if (list.entries.size() != pieces.size()) {
    return Format("ReadPraemienDaten: %zu entries from %zu pieces", list.entries.size(),
                  pieces.size());
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Entries and pieces correspond by position, so a blank piece must have its entry too.
    const PraemienEntry direct = ParsePraemienLine(pieces[i]);
    if (direct.pnr != list.entries[i].pnr || direct.bonus != list.entries[i].bonus) {
      return "ReadPraemienDaten: entry differs from its piece " + Quoted(pieces[i]);
    }
    if (const std::string bad = CheckBonus(direct); !bad.empty()) {
      return "ParsePraemienLine(" + Quoted(pieces[i]) + "): " + bad;
    }
  }
  // Here the parser gets raw bytes: CR LF is not reduced, and a line feed may stand in the middle
  // of the text.
  if (const std::string bad = CheckBonus(ParsePraemienLine(input.substr(0, kPraemienLinePiece)));
      !bad.empty()) {
    return "ParsePraemienLine: " + bad;
  }

  // Each personnel number finds its first entry; an unknown one changes nothing.
  for (const PraemienEntry& entry : list.entries) {
    // A fresh record for each entry, so that a bonus applied earlier cannot hide one that was not
    // applied.
    SaldoRecord record = NewRecord(SaldoLayout());
    ApplyPraemie(list, entry.pnr, record);
    // Always finds something, at the latest the entry itself, so `first` can be dereferenced.
    const auto first = std::find_if(list.entries.begin(), list.entries.end(),
                                    [&](const PraemienEntry& e) { return e.pnr == entry.pnr; });
    if (record[kF10] != first->bonus) return "ApplyPraemie: not the first entry's bonus";
  }
  SaldoRecord record = NewRecord(SaldoLayout());
  const SaldoRecord unchanged = record;
  // Contains blanks, which CheckBonus refuses in a personnel number, so no entry can carry this
  // text.
  ApplyPraemie(list, "no such number", record);
  if (record != unchanged) return "ApplyPraemie: changed the record without a match";
  return "";
}

// --- command line -------------------------------------------------------------

class NoPause : public Pauser {
 public:
  // Records the pause instead of waiting; RunRunControl compares count and lengths afterwards.
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  std::vector<int> pauses;
};

// A session that only counts and answers from a script.
class ScriptedSession : public db::Session {
 public:
  // In this constructor `reconnects` means the script handed in; elsewhere in the class it is the
  // counter of calls.
  ScriptedSession(RunLog& log, Pauser& pauser, bool openFails, std::deque<bool> reconnects)
      : db::Session(log, pauser), openFails_(openFails), reconnects_(std::move(reconnects)) {}

  db::Status OpenDbSession() override {
    ++opens;
    return openFails_ ? db::Status(db::kCannotConnect) : db::Status(db::kOk);
  }
  int dbReconnect() override {
    ++reconnects;
    // Once the script is used up, each further reconnect succeeds.
    if (reconnects_.empty()) return 1;
    const bool restored = reconnects_.front();
    reconnects_.pop_front();
    return restored ? 1 : 0;
  }
  db::Status SQLReadProductVersion(const std::string&, double& version) override {
    version = 5.9;
    return db::kOk;
  }

  int opens = 0, reconnects = 0;

 private:
  bool openFails_;
  std::deque<bool> reconnects_;
};

std::string RunRunControl(std::string_view input) {
  InputReader in(input);
  const unsigned low = in.Byte();
  // Bit 0 makes the open fail, bits 1 to 5 fail one reconnect each, and attempt n takes its result
  // from bits 6 + 2n and 7 + 2n. The bytes 03 00 thus fail the open and the first reconnect.
  const unsigned script = low | in.Byte() << 8;
  std::deque<bool> reconnects;
  for (int bit = 1; bit <= 5; ++bit) reconnects.push_back((script >> bit & 1) == 0);
  std::deque<Result> results;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    results.push_back(static_cast<Result>(script >> (6 + 2 * attempt) & 3));
  }
  std::vector<std::string> args;
  const std::string_view rest = in.Rest();
  // An empty rest gives no arguments. The <= lets a closing line feed add an empty one: "a\n"
  // becomes "a" and "".
  for (std::size_t start = 0; start <= rest.size() && !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n', start), rest.size());
    args.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  RunLog log;
  std::vector<std::string> messages;
  log.SetObserver([&](std::string_view m) { messages.emplace_back(m); });
  NoPause pauser;
  ScriptedSession session(log, pauser, (script & 1) != 0, reconnects);
  ExportContext ctx(log, session);
  std::vector<std::string> calls;
  std::vector<Result> given;
  // Stands in for the file writers: it notes the call, hands out the next scripted result and
  // keeps it in `given` for the checks below.
  const auto writer = [&](std::string call) {
    calls.push_back(std::move(call));
    given.push_back(results.empty() ? Result::kDone : results.front());
    if (!results.empty()) results.pop_front();
    return given.back();
  };
  Dispatch dispatch;
  dispatch.types = FileTypes();
  // The type's code is all that is kept of the call, so it can be compared with expectedCall.
  dispatch.writeFile = [&](ExportContext&, const FileType& type) { return writer(type.code); };
  dispatch.selective = [&](ExportContext&, const std::string& key) { return writer("SEL:" + key); };
  // The paths come from the input: no lock file is made at them.
  dispatch.lockOutput = false;
  std::ostringstream out;
  const int exit = RunControl(args, ctx, pauser, dispatch, out);

  if (exit != kExitOk && exit != kExitUsage && exit != kExitFailed) {
    return Format("RunControl: exit code %d", exit);
  }
  // Too few arguments have to be answered before the session is touched, hence no open and no log
  // message.
  if (args.size() < 2) {
    if (exit != kExitUsage || out.str() != UsageText(dispatch.types) || !calls.empty() ||
        session.opens != 0 || !messages.empty()) {
      return "RunControl: missing arguments not answered by the usage text alone";
    }
    return "";
  }
  if (!out.str().empty()) return "RunControl: printed " + Quoted(out.str());
  // The switch counts only as the third of exactly three arguments.
  const bool debug = args.size() == 3 && (args[2] == "/D" || args[2] == "/d");
  if (log.Debug() != debug) return "RunControl: debug flag";
  // Expected for a refused path or type as well, not only where a file is written.
  if (session.opens != 1) return "RunControl: opened the session more than once";
  if (calls.size() > static_cast<std::size_t>(kMaxAttempts)) return "RunControl: too many attempts";
  // Three attempts have two pauses between them. Without a call 0 is given outright, because
  // size() - 1 would wrap.
  if (pauser.pauses.size() != (calls.empty() ? 0 : calls.size() - 1) ||
      std::any_of(pauser.pauses.begin(), pauser.pauses.end(),
                  [](int ms) { return ms != kAttemptPauseMs; })) {
    return "RunControl: pauses do not fall between attempts";
  }
  // Without a session (open and reconnect failed) nothing runs.
  const bool noSession = (script & 1) != 0 && (script & 2) != 0;
  // Only the first reconnect matters here; later ones in the script that would succeed must not
  // lead to a call.
  if (noSession && (exit != kExitFailed || !calls.empty())) {
    return "RunControl: ran without a session";
  }
  // Works out the expected call: a known code in the first three characters wins, whatever follows
  // it; otherwise a type of full length goes to the selective writer, and anything shorter is
  // refused.
  std::string type = args[1].substr(0, kFileTypeLength);
  UpperCase(type);
  const auto known = std::find_if(dispatch.types.begin(), dispatch.types.end(),
                                  [&](const FileType* t) { return t->code == type.substr(0, 3); });
  const std::string expectedCall = known != dispatch.types.end()    ? std::string((*known)->code)
                                   : type.size() == kFileTypeLength ? "SEL:" + type
                                                                    : std::string();
  // Each attempt has to repeat the same call.
  for (const std::string& call : calls) {
    if (call != expectedCall) return "RunControl: called " + Quoted(call);
  }
  // Tested only with a session, since without one the exit code is kExitFailed, whatever the
  // arguments are.
  if (!noSession && (expectedCall.empty() || args[0].size() > kOutputPathLimit) &&
      (exit != kExitUsage || !calls.empty())) {
    return "RunControl: an over-long path or unknown type not refused";
  }
  if (!calls.empty() && ctx.outputPath != args[0]) return "RunControl: output path";
  const bool done = !given.empty() && given.back() == Result::kDone;
  if ((exit == kExitOk) != done) return "RunControl: exit code does not follow the last attempt";
  // The run log writes a control character as a blank.
  std::string success =
      Format("Die Schnittstellendatei vom Dateityp '%s' wurde erstellt!", type.c_str());
  for (char& c : success) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  }
  if (done && messages.back() != success) {
    return "RunControl: success not logged last";
  }
  // Only kDbFailed may end the run early; after another failure the attempts have to be used up.
  if (!done && !calls.empty() && calls.size() < static_cast<std::size_t>(kMaxAttempts) &&
      given.back() != Result::kDbFailed) {
    return "RunControl: gave up before the last attempt";
  }
  return "";
}

// The build selects a target by these names, so a renamed entry also needs its build setting and
// corpus folder renamed.
constexpr Target kTargets[] = {
    {"ini_file", RunIniFile},
    {"flex_config", RunFlexConfig},
    {"bonus_file", RunBonusFile},
    {"run_control", RunRunControl},
};

}  // namespace

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& target : kTargets) {
    // Points into a static table, so the caller may keep the pointer for the life of the program.
    if (target.name == name) return &target;
  }
  return nullptr;
}

}  // namespace sstkez::fuzz
