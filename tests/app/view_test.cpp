// sstkez-view in-process: the type from the argument or the file's name,
// the three outputs, the exit codes.
#include "app/view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fixtures.h"
#include "support/test_db.h"

namespace sstkez {
namespace {

using testing::Blanks;

// The two streams are kept apart because the tests check which of them a fault goes to.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs RunView in this process on string streams. The last argument stands in for the console
// conversion and turns each byte from 0x80 up into "<hi>".
Outcome View(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  // Windows-1252 shown as it is, with its bytes marked so that a test sees
  // that every text went through the console's conversion.
  const int code = RunView(args, out, err, [](std::string_view text) {
    std::string shown;
    for (char c : text) {
      // Without the cast a signed char such as 0xE4 would be negative and never reach 0x80.
      shown += static_cast<unsigned char>(c) >= 0x80 ? std::string("<hi>") : std::string(1, c);
    }
    return shown;
  });
  return {code, out.str(), err.str()};
}

class ViewRunTest : public ::testing::Test {
 protected:
  // Binary mode keeps "\r\n" and a lone "\n" as given, which the line end checks depend on. The
  // stream is a temporary, so the file is closed before the path is returned.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = (dir.path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  testing::TempDir dir;
  // Two 20P records: the second with a reader that is no number and an
  // "ä" in its terminal name.
  const std::string first = "T01" + Blanks(252) + "07" + "3" + "Z1   " + "0730" + "1600" + "x";
  // Four bytes and 251 blanks fill the 255 of the terminal; 2 + 1 + 5 + 8 + 1 more make 272. The
  // ';' ends the hex escape, which would take in a following hex digit, and makes the CSV output
  // quote the field.
  const std::string second = "T\xE4;2" + Blanks(251) + "7a" + "3" + Blanks(5) + Blanks(8) + "x";
};

TEST_F(ViewRunTest, RecordsFieldByField) {
  const std::string path = Write("mgsst20p.imp", first + "\r\n" + second + "\r\n");
  const Outcome o = View({path});
  EXPECT_EQ(o.code, kViewFaults);
  EXPECT_EQ(o.err, "");
  // Without an option the faults stand in the normal output, below the fields of their record, and
  // the error output stays empty. Trailing blanks are cut, so a blank time field shows as [] and
  // is no fault, unlike the reader '7a'.
  EXPECT_EQ(o.out, "Datei " + path +
                       ", Dateityp 20P, Satzlaenge 272 und CR LF\n"
                       "Satz 1\n"
                       "    1 Terminal                  1-255  [T01]\n"
                       "    2 Reader                  256-257  [07]\n"
                       "    3 Day number              258-258  [3]\n"
                       "    4 Time zone               259-263  [Z1]\n"
                       "    5 Open from               264-267  [0730]\n"
                       "    6 Open to                 268-271  [1600]\n"
                       "Satz 2\n"
                       "    1 Terminal                  1-255  [T<hi>;2]\n"
                       "    2 Reader                  256-257  [7a]\n"
                       "    3 Day number              258-258  [3]\n"
                       "    4 Time zone               259-263  []\n"
                       "    5 Open from               264-267  []\n"
                       "    6 Open to                 268-271  []\n"
                       "  Fehler: Satz 2, Stelle 256: Feld 2 Reader (Stellen 256-257): keine Zahl: "
                       "'7a'\n"
                       "2 Saetze, 1 Fehler\n");
}

TEST_F(ViewRunTest, CheckAndCsv) {
  const std::string sound = Write("export.imp", first + "\r\n");
  // The name export.imp tells no type, so the operand has to; it is accepted in lower case.
  EXPECT_EQ(View({"--check", sound, "20p"}).code, kViewNoFault);
  EXPECT_EQ(View({"--check", sound, "20p"}).out, "");

  // Three faults in two records: record 2 ends in LF alone and has the bad reader, record 3 has no
  // line end. The type comes from the name, here in upper case and with a suffix.
  const std::string damaged = Write("MGSST20P_UPD.IMP", first + "\r\n" + second + "\n" + first);
  Outcome o = View({"--check", damaged});
  EXPECT_EQ(o.code, kViewFaults);
  // Within record 2 the line end at 273 is reported before the field at 256, so the faults do not
  // come in order of position.
  EXPECT_EQ(o.out, damaged + ": Satz 2, Stelle 273: Zeilenende LF ohne CR\n" + damaged +
                       ": Satz 2, Stelle 256: Feld 2 Reader (Stellen 256-257): keine Zahl: '7a'\n" +
                       damaged + ": Satz 3, Stelle 273: Zeilenende CR LF fehlt\n");

  // An option may also follow the file.
  o = View({damaged, "--csv"});
  EXPECT_EQ(o.code, kViewFaults);
  // The CSV keeps the raw byte 0xE4 where the field listing shows <hi>, so this output bypasses
  // the conversion. Faulty records still get their row, and the faults go to the error output.
  EXPECT_EQ(o.out,
            "Satz;Terminal;Reader;Day number;Time zone;Open from;Open to\r\n"
            "1;T01;07;3;Z1;0730;1600\r\n"
            "2;\"T\xE4;2\";7a;3;;;\r\n"
            "3;T01;07;3;Z1;0730;1600\r\n");
  EXPECT_NE(o.err.find(": Satz 3, Stelle 273: Zeilenende CR LF fehlt\n"), std::string::npos);
}

TEST_F(ViewRunTest, UsageAndUnknownTypes) {
  const std::string unnamed = Write("export.imp", first + "\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // the start of the error output
  } cases[] = {
      {"no file", {}, "sstkez-view: eine Datei und hoechstens ein Dateityp erwartet\nusage: "},
      {"three operands", {unnamed, "20P", "x"}, "sstkez-view: eine Datei und hoechstens"},
      {"both modes", {"--check", "--csv", unnamed}, "sstkez-view: --check und --csv schliessen"},
      {"unknown option", {"-x", unnamed}, "sstkez-view: unbekannte Option '-x'"},
      {"unknown type", {unnamed, "xyz"}, "sstkez-view: Dateityp 'xyz' unbekannt (20P, 35P, 41P, "},
      {"name that tells nothing",
       {unnamed},
       "sstkez-view: Dateityp von '" + unnamed +
           "' am Namen nicht erkennbar: bitte als zweites "
           "Argument angeben (20P, "},
      {"missing file",
       {(dir.path() / "mnd.imp").string()},
       "sstkez-view: Datei '" + (dir.path() / "mnd.imp").string() +
           "' kann nicht gelesen werden\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = View(c.args);
    EXPECT_EQ(o.code, kViewUsage);
    EXPECT_EQ(o.out, "");
    // Only the start is compared, as a usage text or the list of types may follow. An error output
    // shorter than the message fails too.
    EXPECT_EQ(o.err.substr(0, c.message.size()), c.message);
  }
}

}  // namespace
}  // namespace sstkez
