// Files read back with a layout: a sound file has no fault, and each kind of
// damage the terminal software would stumble over is named with its record
// and position.
#include "export/record_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/file_types.h"

namespace sstkez {
namespace {

// One field of every kind, 75 characters and "x".
constexpr FieldSpec kLayout[] = {
    {"text", 3},
    {"number", 3, FieldKind::kNumber},
    {"date", 8, FieldKind::kDate},
    {"day", 10, FieldKind::kDottedDate},
    {"period", 23, FieldKind::kDottedRange},
    {"stamp", 14, FieldKind::kTimestamp},
    {"time", 4, FieldKind::kTime},
    {"amount", 10, FieldKind::kAmount, Align::kLeft, Overflow::kCut},
};

// The fields stand at positions 1-3, 4-6, 7-14, 15-24, 25-47, 48-61, 62-65 and 66-75, with the "x"
// at 76; the Put calls below depend on these places. Two values sit on a limit: 29 February of a
// leap year, and 2400, the latest time accepted.
const std::string kGood =
    "abc"
    "-12"
    "20240229"
    "29.02.2024"
    "01.02.2024 - 03.02.2024"
    "20240307061502"
    "2400"
    "+    12,30"
    "x";
const std::string kBlank = std::string(75, ' ') + "x";

// `good` with the characters from position `from` (from 1) replaced.
std::string Put(std::size_t from, const std::string& text, std::string good = kGood) {
  // As many characters are replaced as `text` has, so the record keeps its 76 characters and later
  // fields stay in place. Put(62, "2401") changes indexes 61 to 64 only. `good` is a copy, so
  // kGood itself is not touched.
  return good.replace(from - 1, text.size(), text);
}

// Returns the faults of all records in one list, in reading order. The record is still known from
// the "Satz" number in each text.
std::vector<std::string> FaultsOf(const std::string& file) {
  std::istringstream in(file);
  RecordReader reader(in, kLayout);
  RecordRead record;
  std::vector<std::string> faults;
  // Next has to return true for a damaged record as well, since its faults are collected only
  // inside the loop.
  while (reader.Next(record)) {
    for (const RecordFault& fault : record.faults) faults.push_back(DescribeFault(fault));
  }
  return faults;
}

TEST(RecordReaderTest, SoundFilesHaveNoFault) {
  // The cases count on 76 characters including the "x". If the layout changes without kGood, the
  // test stops here instead of reporting misplaced fields.
  ASSERT_EQ(kGood.size(), RecordLength(kLayout));
  const struct {
    const char* name;
    // An empty file has no record and so no fault. The period without its end is padded to the
    // full 23 characters, 12 of text and 11 blanks, so that the amount and the "x" do not move.
    std::string file;
  } cases[] = {
      {"empty file", ""},
      {"one record", kGood + "\r\n"},
      {"blank fields", kBlank + "\r\n" + kGood + "\r\n"},
      {"number standing right", Put(4, "  7") + "\r\n"},
      {"period without its end", Put(25, "01.02.2024 -" + std::string(11, ' ')) + "\r\n"},
      {"amount of a negative balance", Put(66, "-     0,05") + "\r\n"},
      {"Windows-1252 letters", Put(1, "\xE4\x80\xFF") + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FaultsOf(c.file), std::vector<std::string>{});
  }
}

TEST(RecordReaderTest, EachFaultNamedWithRecordAndPosition) {
  const std::string ok = kGood + "\r\n";
  const struct {
    const char* name;
    std::string file;
    // Compared in order and in full. A wrong length is placed at the first missing or surplus
    // character: 75 characters give position 76, 77 give 77. It is the only fault expected there
    // although the fields are shifted too. A bad field is placed at its start, so "1a2" gives 4
    // and not 5, while a bad byte is placed exactly.
    std::vector<std::string> faults;
  } cases[] = {
      {"record too short",
       ok + kGood.substr(1) + "\r\n",
       {"Satz 2, Stelle 76: Satzlaenge 75 statt 76"}},
      {"record too long", ok + "a" + kGood + "\r\n", {"Satz 2, Stelle 77: Satzlaenge 77 statt 76"}},
      {"end mark missing", Put(76, "y") + "\r\n", {"Satz 1, Stelle 76: Endezeichen 'x' fehlt"}},
      {"line feed without carriage return",
       ok + kGood + "\n",
       {"Satz 2, Stelle 77: Zeilenende LF ohne CR"}},
      {"line end missing after the last record",
       ok + kGood,
       {"Satz 2, Stelle 77: Zeilenende CR LF fehlt"}},
      {"last record cut short",
       ok + kGood.substr(0, 30),
       {"Satz 2, Stelle 31: letzter Satz abgeschnitten: 30 von 76 Zeichen, ohne Zeilenende"}},
      {"empty line",
       ok + "\r\n",
       {"Satz 2, Stelle 1: Satzlaenge 0 statt 76", "Satz 2, Stelle 1: Endezeichen 'x' fehlt"}},
      {"number field holding a letter",
       ok + Put(4, "1a2") + "\r\n",
       {"Satz 2, Stelle 4: Feld 2 number (Stellen 4-6): keine Zahl: '1a2'"}},
      {"date field of another form",
       Put(7, "2024-2-1") + "\r\n",
       {"Satz 1, Stelle 7: Feld 3 date (Stellen 7-14): kein Datum (JJJJMMTT): '2024-2-1'"}},
      {"date that does not exist",
       Put(7, "20230229") + "\r\n",
       {"Satz 1, Stelle 7: Feld 3 date (Stellen 7-14): kein Datum (JJJJMMTT): '20230229'"}},
      {"dotted date with its month first",
       Put(15, "02.29.2024") + "\r\n",
       {"Satz 1, Stelle 15: Feld 4 day (Stellen 15-24): kein Datum (TT.MM.JJJJ): '02.29.2024'"}},
      {"period of two dates without the dash",
       Put(25, "01.02.2024   03.02.2024") + "\r\n",
       {"Satz 1, Stelle 25: Feld 5 period (Stellen 25-47): kein Zeitraum (TT.MM.JJJJ - "
        "TT.MM.JJJJ): '01.02.2024   03.02.2024'"}},
      {"time stamp at hour 24",
       Put(48, "20240307240000") + "\r\n",
       {"Satz 1, Stelle 48: Feld 6 stamp (Stellen 48-61): kein Zeitpunkt (JJJJMMTTHHMISS): "
        "'20240307240000'"}},
      {"time past midnight",
       Put(62, "2401") + "\r\n",
       {"Satz 1, Stelle 62: Feld 7 time (Stellen 62-65): keine Uhrzeit (HHMI): '2401'"}},
      {"amount with a decimal point",
       Put(66, "+    12.30") + "\r\n",
       {"Satz 1, Stelle 66: Feld 8 amount (Stellen 66-75): kein Betrag (Vorzeichen, Ziffern, "
        "Komma, zwei Stellen): '+    12.30'"}},
      {"byte Windows-1252 does not define",
       ok + Put(2, "\x81") + "\r\n",
       {"Satz 2, Stelle 2: Zeichen 0x81 gibt es in Windows-1252 nicht"}},
      {"control character", Put(3, "\t") + "\r\n", {"Satz 1, Stelle 3: Steuerzeichen 0x09"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FaultsOf(c.file), c.faults);
  }
}

TEST(RecordReaderTest, FieldsAsTheLineHoldsThem) {
  // The second record breaks off after 10 characters, 3 + 3 + 4, in the middle of the date field.
  std::istringstream in(kGood + "\r\n" + kGood.substr(0, 10));
  RecordReader reader(in, kLayout);
  RecordRead record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.number, 1u);
  EXPECT_EQ(record.line, kGood);
  EXPECT_EQ(record.fields, (std::vector<std::string>{"abc", "-12", "20240229", "29.02.2024",
                                                     "01.02.2024 - 03.02.2024", "20240307061502",
                                                     "2400", "+    12,30"}));
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.number, 2u);
  // The cut field keeps the part that was read and the fields after it are absent, not empty. The
  // RecordRead is the one used before, so Next must have replaced the eight earlier fields.
  EXPECT_EQ(record.fields, (std::vector<std::string>{"abc", "-12", "2024"}));
  EXPECT_FALSE(reader.Next(record));
  EXPECT_EQ(PlaceOfField(kLayout, 0).from, 1u);
  // Fields are counted from 0 here, but from 1 in the fault texts; positions start at 1 and
  // include both ends. The seven fields before this one take 65 characters, so it starts at 66.
  EXPECT_EQ(PlaceOfField(kLayout, 7).from, 66u);
  EXPECT_EQ(PlaceOfField(kLayout, 7).to, 75u);
}

TEST(FileTypeNamesTest, TypeFromTheCommandLineAndFromFileNames) {
  EXPECT_EQ(FileTypeNamed("idn")->code, std::string("IDN"));
  // Characters after the code are accepted here, whereas the file name "mgsst20p2.imp" below
  // matches no type.
  EXPECT_EQ(FileTypeNamed("20PXX")->code, std::string("20P"));
  EXPECT_EQ(FileTypeNamed("XYZ"), nullptr);
  EXPECT_EQ(FileTypeNamed(""), nullptr);
  const struct {
    const char* fileName;
    const char* code;  // null: the name says nothing
  } cases[] = {
      {"mgsst20p.imp", "20P"},
      {"MGSST20P_UPD.IMP", "20P"},
      {"/transfer/out/mgsst35p_upd.imp", "35P"},
      {"C:\\transfer\\mgsst41p.imp", "41P"},
      {"idstamm.imp", "IDN"},
      {"idstamm_upd.imp", "IDN"},
      {"aswbkl_upd.imp", "BKL"},
      {"mndstamm.imp", "MND"},
      {"saldo.imp", "SLD"},
      {"kostenst.imp", "KST"},
      {"sld.imp", "SLD"},
      {"ftg", "FTG"},
      {"mdt.txt", "MDT"},
      {"export.imp", nullptr},
      {"_upd.imp", nullptr},
      {".imp", nullptr},
      {"mgsst20p2.imp", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    // The cases cover folders with either slash, upper case, a missing extension and the "_upd"
    // ending. A type is found by its file's own name, as in "saldo.imp", or by its code, as in
    // "sld.imp".
    const auto types = FileTypesOfFileName(c.fileName);
    if (c.code == nullptr) {
      EXPECT_TRUE(types.empty());
    } else {
      // Stops before types[0] is read from an empty list, and also rejects a name that fits
      // several types.
      ASSERT_EQ(types.size(), 1u);
      EXPECT_EQ(types[0]->code, std::string(c.code));
    }
  }
}

}  // namespace
}  // namespace sstkez
