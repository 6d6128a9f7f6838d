/*
 * Pins down how the flexible balance columns are read from their configuration file and turned
 * into texts of 20 characters. The first tests feed the parsing of code lists, key numbers and
 * code lookup from tables of small inputs. The filling tests then hand ready-made entries, an
 * initialised record and a set of values to FillFlexFields and compare texts and sums. The fixture
 * at the end goes through a real file in a temporary folder, and its last test passes the entries
 * it read on to the filler.
 */
#include "files/balance/flex_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/balance/temp_dir.h"

namespace sstkez {
namespace {

using Codes = std::vector<std::string>;

// The list begins at index 3, so the usual "=" there just ends an empty item, which is dropped
// like other items shorter than three characters. Blanks and tabs do not count, so "U V\tJ" gives
// UVJ, and a longer item keeps its first three characters.
TEST(ParseFlexCodesTest, ItemsOfThreeCharacters) {
  const struct {
    std::string line;
    Codes codes;
  } cases[] = {
      {"F03=SA1,SA2\n", {"SA1", "SA2"}},
      {"F03 = SA1 , SA2\n", {"SA1", "SA2"}},
      {"F03=\tU V\tJ\n", {"UVJ"}},
      {"F03=SA12\n", {"SA1"}},
      {"F03=S1,SA2\n", {"SA2"}},
      {"F03=S1\n", {}},
      {"F04=UVJ", {}},  // without a line break the last character closes the item
      {"F04=UVJ,", {"UVJ"}},
      {"F03=SA1=SA2,,URS\n", {"SA1", "SA2", "URS"}},
      {"F03SA1\n", {"SA1"}},  // the fourth character is already part of the list
      {"F03\n", {}},
      {"F0", {}},
      {"F01=SA1,SA2,SA3,SA4,SA5,SA6,SA7,UVJ,ULJ,UAN\n",
       {"SA1", "SA2", "SA3", "SA4", "SA5", "SA6", "SA7", "UVJ"}},  // codes after the eighth
  };
  for (const auto& c : cases) {
    FlexEntry entry;
    // The entry starts with a stale code, so a parser that appended to the list, or left it alone
    // when it found nothing, would fail here.
    entry.codes = {"OLD"};
    EXPECT_EQ(ParseFlexCodes(c.line, entry), c.codes.empty() ? 0 : 1) << c.line;
    EXPECT_EQ(entry.codes, c.codes) << c.line;
  }
}

// The number ends at the first character that does not fit: "F1A" gives 1 and "FAB" gives 0. A
// leading blank or sign is accepted, so "F-1" gives -1 and the caller has to check the range.
TEST(FlexFieldNumberTest, ReadsTheTwoCharactersAfterF) {
  const struct {
    std::string key;
    int number;
  } cases[] = {
      {"F03", 3}, {"F3=", 3}, {"F10", 10}, {"F00", 0}, {"F11", 11},
      {"FAB", 0}, {"F 5", 5}, {"F-1", -1}, {"F+7", 7}, {"F1A", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FlexFieldNumber(c.key), c.number) << c.key;
}

TEST(GetFlexValueTest, EveryCodeAndUnknownCodes) {
  // Every member gets a different value, so a code tied to the wrong member shows up. Unknown
  // codes, lower case and SA0 or SA8 give 0 rather than an error.
  SaldoValues v;
  v.DayBalance = {1, 2, 3, 4, 5, 6, 7};
  v.UVJ = 11;
  v.ULJ = 12;
  v.UAN = 13;
  v.UGE = 14;
  v.UVP = 15;
  v.URS = 16;
  v.SVJ = 17;
  v.SAN = 18;
  v.SGE = 19;
  v.SVP = 20;
  v.SRS = 21;
  v.SAT = 22;
  const struct {
    std::string code;
    double value;
  } cases[] = {
      {"SA1", 1},  {"SA4", 4},  {"SA7", 7},  {"UVJ", 11}, {"ULJ", 12}, {"UAN", 13}, {"UGE", 14},
      {"UVP", 15}, {"URS", 16}, {"SVJ", 17}, {"SAN", 18}, {"SGE", 19}, {"SVP", 20}, {"SRS", 21},
      {"SAT", 22}, {"SA8", 0},  {"SA0", 0},  {"sa1", 0},  {"XYZ", 0},  {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFlexValue(c.code, v), c.value) << c.code;
}

// Sets the members by position, so the arguments must keep their order in FlexEntry.
FlexEntry Entry(std::string key, std::string label, Codes codes) {
  return FlexEntry{std::move(key), std::move(label), std::move(codes)};
}

// A text is the label in 12 characters, the amount in 7 and a trailing "-" or blank. 12345.5 needs
// 8 characters and loses its leading digit. With SA1 listed first the sum counts as minutes, so
// 142.25 becomes 2 hours 22; with UVJ first the same sum stays 142,25.
TEST(FillFlexFieldsTest, WorkedExamples) {
  const struct {
    FlexEntry entry;
    std::string text;
  } cases[] = {
      {Entry("F01", "Saldo", {"SA1"}), "Saldo          2,15 "},           // 135 minutes
      {Entry("F01", "Saldo", {"SA2"}), "Saldo          1,30-"},           // -90 minutes
      {Entry("F01", "", {"UVJ"}), "               7,25 "},                // 7.25
      {Entry("F01", "Urlaub", {"UGE"}), "Urlaub         2,00-"},          // -2
      {Entry("F01", "Rest", {"UAN"}), "Rest        2345,50 "},            // 12345.5
      {Entry("F01", "Mix", {"UVJ", "SA1"}), "Mix          142,25 "},      // not a minute entry
      {Entry("F01", "Minuten", {"SA1", "UVJ"}), "Minuten        2,22 "},  // 142.25 minutes
      {Entry("F01", "Schicht", {"SAT", "XYZ"}), "Schicht        0,50 "},
  };
  for (const auto& c : cases) {
    SaldoValues values;
    values.DayBalance[0] = 135;
    values.DayBalance[1] = -90;
    values.UVJ = 7.25;
    values.UGE = -2;
    values.UAN = 12345.5;
    values.SAT = 0.5;
    SaldoRecord record(kSaldoFieldCount);
    InitSaldoRecord(record);
    FillFlexFields(FlexConfig{{c.entry}}, record, values);
    EXPECT_EQ(record[kF01], c.text) << c.entry.label;
    EXPECT_EQ(record[kF01].size(), 20u);
  }
}

// Field n uses FlexSum[n - 1]. The two F02 entries add 135 and 2 into FlexSum[1], and the later
// entry overwrites the text with 137 under its own non-minute rule. Numbers outside 1 to 10 change
// nothing.
TEST(FillFlexFieldsTest, FieldNumbersAndSharedSums) {
  SaldoValues values;
  values.DayBalance[0] = 135;
  values.UVJ = 2;
  SaldoRecord record(kSaldoFieldCount);
  InitSaldoRecord(record);
  const FlexConfig config{{
      Entry("F02", "Erst", {"SA1"}),
      Entry("F02", "Dann", {"UVJ"}),  // adds into the same sum, with its own rule
      Entry("F3=", "Drei", {"UVJ"}),
      Entry("F00", "Null", {"UVJ"}),
      Entry("F11", "Elf", {"UVJ"}),
      Entry("FAB", "AB", {"UVJ"}),
      Entry("F10", "Zehn mit langem Text", {"UVJ"}),
  }};
  FillFlexFields(config, record, values);
  EXPECT_EQ(record[kF02], "Dann         137,00 ");
  EXPECT_EQ(values.FlexSum[1], 137);
  EXPECT_EQ(record[kF03], "Drei           2,00 ");
  // The label is cut to 12 characters, which leaves "Zehn mit lan".
  EXPECT_EQ(record[kF10], "Zehn mit lan   2,00 ");
  for (const auto* untouched : {&record[kF01], &record[kF04], &record[kF09]}) {
    EXPECT_EQ(*untouched, "");
  }
  EXPECT_EQ(values.FlexSum[0], 0);
  // An unfilled field is an empty string in the record; formatting pads it to its 20 blanks. F01
  // starts at offset 226.
  EXPECT_EQ(FormatSaldoRecord(record).substr(226, 20), std::string(20, ' '));
}

class ReadFlexConfigTest : public ::testing::Test {
 protected:
  // Returns the reader's result, 1 with at least one entry and 0 without. config_ is kept between
  // calls in one test, so a second call also checks that old entries are dropped.
  int Read(std::string_view content) {
    dir_.Write(kFlexConfigFile, content);
    return ReadFlexConfig(config_, dir_.path());
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& e : config_.entries) keys.push_back(e.key);
    return keys;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const auto& e : config_.entries) labels.push_back(e.label);
    return labels;
  }

  testing::TempDir dir_;
  FlexConfig config_;
};

// A missing file still clears the entries of an earlier read.
TEST_F(ReadFlexConfigTest, NoFile) {
  config_.entries.push_back(Entry("F01", "", {"SA1"}));
  EXPECT_EQ(ReadFlexConfig(config_, dir_.path()), 0);
  EXPECT_TRUE(config_.entries.empty());
}

// Keys and labels count in upper case only, so f04 and t03 are ignored. An empty "T05=" leaves the
// earlier label in place, and T06 has no entry to attach to.
TEST_F(ReadFlexConfigTest, FieldsWithLabels) {
  ASSERT_EQ(Read("[Saldo]\r\n"
                 "; comment\r\n"
                 "\r\n"
                 "F03 = SA1 , SA2\r\n"
                 "T03=Saldo\r\n"
                 "f04=UVJ\r\n"
                 "t03=lower\r\n"
                 "F05=UVJ,S1\r\n"
                 "T05=Ein sehr langer Text\r\n"
                 "T05=\r\n"
                 "T06=ohne Feld\r\n"),
            1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"F03", "F05"}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Saldo", "Ein sehr lan"}));
  EXPECT_EQ(config_.entries[0].codes, (Codes{"SA1", "SA2"}));
  EXPECT_EQ(config_.entries[1].codes, (Codes{"UVJ"}));
}

// A label is attached to an entry already read, so T01 before F01 is lost.
TEST_F(ReadFlexConfigTest, ALaterLabelReplacesAndAnEarlierOneIsLost) {
  ASSERT_EQ(Read("T01=Vorher\nF01=SA1\nF02=SA2\nT02=Erst\nT02=Dann\n"), 1);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"", "Dann"}));
}

TEST_F(ReadFlexConfigTest, ReadingStopsAfterTheNinthEntry) {
  std::string interleaved, fieldsFirst, labelsAfter;
  for (int n = 1; n <= 10; ++n) {
    const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
    interleaved += "F" + nn + "=SA1\nT" + nn + "=Feld " + nn + "\n";
    fieldsFirst += "F" + nn + "=SA1\n";
    labelsAfter += "T" + nn + "=Feld " + nn + "\n";
  }
  ASSERT_EQ(Read(interleaved), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"F01", "F02", "F03", "F04", "F05", "F06", "F07",
                                              "F08", "F09"}));
  EXPECT_EQ(config_.entries[7].label, "Feld 08");
  // The T09 line follows the ninth entry and is no longer read.
  EXPECT_EQ(config_.entries[8].label, "");

  // With all fields first, the ninth entry ends the reading before any label line is reached.
  ASSERT_EQ(Read(fieldsFirst + labelsAfter), 1);
  EXPECT_EQ(config_.entries.size(), kMaxFlexEntries);
  EXPECT_EQ(Labels(), std::vector<std::string>(kMaxFlexEntries, ""));
}

// "UVJ" shrinks to "UV", which is no code, and a field without codes makes no entry.
TEST_F(ReadFlexConfigTest, LastLineWithoutLineBreakLosesItsLastCharacter) {
  EXPECT_EQ(Read("F04=UVJ"), 0);
  EXPECT_TRUE(config_.entries.empty());
  ASSERT_EQ(Read("F04=UVJ,SA1\nT04=Saldo"), 1);
  EXPECT_EQ(config_.entries[0].label, "Sald");
}

TEST_F(ReadFlexConfigTest, LongLinesAreReadInPiecesOf99) {
  // The first piece ends with the comma at character 99; "SA1" starts a
  // piece of its own, which is not a field line.
  const std::string longLine = "F01=UVJ" + std::string(91, ' ') + ",SA1\n";
  // The prefix of 7 characters, 91 blanks and the comma make up the 99 of the first piece.
  ASSERT_EQ(Read(longLine), 1);
  EXPECT_EQ(config_.entries[0].codes, (Codes{"UVJ"}));

  // A line of exactly 99 characters before its line break: its last
  // character closes the item instead of joining it.
  EXPECT_EQ(Read("F01=" + std::string(92, ' ') + "SA1\n"), 0);
}

// Such keys are stored and take up room among the nine entries, but filling skips them, so all ten
// fields, 200 characters from offset 226, stay blank.
TEST_F(ReadFlexConfigTest, KeysOutsideOneToTenTakeEntries) {
  ASSERT_EQ(Read("F00=UVJ\nF11=UVJ\nFAB=UVJ\n"), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"F00", "F11", "FAB"}));
  SaldoValues values;
  values.UVJ = 5;
  SaldoRecord record(kSaldoFieldCount);
  InitSaldoRecord(record);
  FillFlexFields(config_, record, values);
  EXPECT_EQ(FormatSaldoRecord(record).substr(226, 200), std::string(200, ' '));
}

}  // namespace
}  // namespace sstkez
