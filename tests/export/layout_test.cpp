// Every file type's record layout against a line written out by hand: the
// field widths, their order and the closing "x".
#include "export/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "files/file_types.h"
#include "support/fixtures.h"

namespace sstkez {
namespace {

using testing::Blanks;

// Pairs the values handed to FormatRecord with the exact text they must produce.
struct LayoutCase {
  std::vector<std::string> values;  // one per field, in layout order
  std::string line;                 // the expected record line, without CR LF
};

// Keyed by file-type code. Widths here are written independently of the
// production layouts.
std::map<std::string, LayoutCase> Cases() {
  // Ten characters, the same string as value and as expected text, so an amount passes only if it
  // comes out unchanged.
  const std::string zero = "      0,00";
  std::string saldoAmounts;
  for (int i = 0; i < 14; ++i) saldoAmounts += zero;
  // Values follow the layout order: 6 leading ones, 14 amounts, 1 text, 8 empty ones and 2 closing
  // ones make 31. In the expected line the amounts take 140 characters and the empty values 160,
  // so a change here needs its counterpart there.
  std::vector<std::string> saldo = {"A1001", "1000", "L0001", "1", "20240131", "+     2,05"};
  for (int i = 0; i < 14; ++i) saldo.push_back(zero);
  saldo.push_back("Saldo          2,15 ");
  for (int i = 0; i < 8; ++i) saldo.push_back("");
  saldo.push_back("ZG  12,5%  ZK     7%");
  saldo.push_back("    2");
  // Two Blanks calls in a row separate one field's padding from an empty or blank field after it:
  // in IDN, Blanks(6) fills "Frau" up to 10 and Blanks(5) is the empty field that follows. Some
  // literals are wrapped in std::string because + cannot join two plain literals.
  return {
      {"20P",
       {{"T01", "07", "3", "Z1", "0730", "1600"},
        "T01" + Blanks(252) + "07" + "3" + "Z1   " + "0730" + "1600" + "x"}},
      {"35P",
       {{"T01", "001", "K1", "07", "07", "K1", "A1", "Z1", "1"},
        "T01" + Blanks(252) + "001" + "K1   " + "07" + "07" + "K1 " + "A1   " + "Z1   " + "1" +
            "x"}},
      {"41P",
       {{"T01", "001", "K1", "07", "Z1", "3", "0730", "1600"},
        "T01" + Blanks(252) + "001" + "K1 " + "07" + "Z1   " + "3" + "0730" + "1600" + "x"}},
      {"MND",
       {{"L1", "1", "Erste AG", "0", "20240307061502", "hans"},
        "L1   1    Erste AG" + Blanks(42) + "0    20240307061502hans" + Blanks(46) + "x"}},
      {"IDN",
       {{"A1001", "1000",  "20240101", "",     "1001",
         "Anna",  "D",     "K1",       "4711", "C1",
         "G1",    "L0001", "1",        "01",   "Haupt",
         "01",    "Frau",  "",         "0",    "20240307061502",
         "admin", "1",     "KST-1",    "K12"},
        "A1001" + Blanks(45) + "1000    " + "20240101" + Blanks(8) + "1001    " + "Anna" +
            Blanks(46) + "D    " + "K1   " + "4711" + Blanks(28) + "C1   " + "G1   " + "L0001" +
            "1    " + "01" + "Haupt" + Blanks(45) + "01" + "Frau" + Blanks(6) + Blanks(5) +
            "0    " + "20240307061502" + "admin" + Blanks(45) + "1" + "KST-1" + Blanks(25) + "K12" +
            "x"}},
      {"SLD",
       {saldo, "A1001" + Blanks(45) + "1000    " + "L0001" + "1    " + "20240131" + "+     2,05" +
                   saldoAmounts + "Saldo          2,15 " + Blanks(160) + "ZG  12,5%  ZK     7%" +
                   "    2" + "x"}},
      {"KST",
       {{"K01", "1", "L0001", "12", "", "Verwaltung", "anna"},
        "K01" + Blanks(27) + "1    " + "L0001" + "12     " + Blanks(7) + "Verwaltung" + Blanks(20) +
            "anna" + Blanks(46) + "x"}},
      {"BKL",
       {{"A1001", "K1", "L0001", "1", "J"},
        "A1001" + Blanks(45) + "K1   " + "L0001" + "1    " + "J" + "x"}},
      {"FTG",
       {{"T01", "L0001", "1", "2024", "20240501", "Feiertag", "F", "1"},
        "T01" + Blanks(252) + "L0001" + "1    " + "2024" + "20240501" + "Feiertag" + Blanks(12) +
            "F" + "1  " + "x"}},
      {"MST",
       {{"L0001", "1", "A1001", "5", "01.02.2024 - 03.02.2024", "Urlaub", " ", "U", "K100",
         "20240201", "Abt 1", "0800", "7"},
        "L0001" + std::string("1    ") + "A1001" + Blanks(8) + "5" + "01.02.2024 - 03.02.2024" +
            "Urlaub" + Blanks(27) + Blanks(33) + "U" + "K100" + Blanks(46) + "20240201" + "Abt 1" +
            Blanks(25) + "0800" + "7  " + "x"}},
      {"MDT",
       {{"L0001", "1", "A1001", "01.02.2024", "Urlaub", " ", "2", "U", "7"},
        "L0001" + std::string("1    ") + "A1001" + Blanks(8) + "01.02.2024" + "Urlaub" +
            Blanks(27) + Blanks(33) + "2" + "U" + "7  " + "x"}},
      {"FCD",
       {{"L0001", "1", "7", "FR", "Feiertag", "A", "-9"},
        "L0001" + std::string("1    ") + "7  " + "FR" + "Feiertag" + Blanks(42) + "A    " +
            "-9   " + "x"}},
  };
}

TEST(LayoutTest, EveryFileTypeWritesItsLineByHand) {
  const auto cases = Cases();
  for (const FileType* type : FileTypes()) {
    SCOPED_TRACE(type->code);
    const auto it = cases.find(type->code);
    // A file type without an entry in Cases() ends the test here, before the iterator is
    // dereferenced, so a new type needs its line first.
    ASSERT_NE(it, cases.end()) << "no hand-written line for this file type";
    const LayoutCase& c = it->second;
    ASSERT_EQ(c.values.size(), type->layout.size());
    EXPECT_EQ(FormatRecord(type->layout, c.values), c.line);
    // RecordLength counts the closing "x" but not CR LF. For BKL that is 50 + 5 + 5 + 5 + 1
    // characters and the "x", 67 in all.
    EXPECT_EQ(RecordLength(type->layout), c.line.size());
  }
}

TEST(LayoutTest, InitialValuesAndOverflow) {
  // Widths 3, 3 and 4 plus the "x" give 11 characters when nothing overflows. The first field
  // relies on the defaults of FieldSpec for alignment and overflow.
  constexpr FieldSpec layout[] = {
      {"kept", 3},
      {"cut", 3, FieldKind::kText, Align::kLeft, Overflow::kCut},
      {"right", 4, FieldKind::kNumber, Align::kRight, Overflow::kCut, "-1"},
  };
  struct Case {
    const char* name;
    Record values;
    // Short values "b" and "7" become "b  " and "   7". Of the too long ones, "efgh" is cut to
    // "efg" and "123456" to "1234": a cut keeps the leading characters even in a right-aligned
    // field.
    std::string line;
  } cases[] = {
      {"initial values", NewRecord(layout), "      " + std::string("  -1") + "x"},
      {"short values", {"a", "b", "7"}, "a  b     7x"},
      {"exact widths", {"abc", "def", "1234"}, "abcdef1234x"},
      // A kept value moves the fields after it; a cut one does not.
      {"too long", {"abcd", "efgh", "123456"}, "abcdefg1234x"},
      {"control characters become blanks",
       {std::string("a\r\n", 3), std::string("\0b\x7F", 3), "\t\x1F"},
       "a   b     x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatRecord(layout, c.values), c.line);
  }
  Record record = {"x", "y", "z"};
  ResetRecord(layout, record);
  // The record is overwritten in place: "x" and "y" give way to empty strings, "z" to the "-1" its
  // field names. Padding is no part of the values; FormatRecord adds it.
  EXPECT_EQ(record, (Record{"", "", "-1"}));
}

}  // namespace
}  // namespace sstkez
