#include "files/balance/bonus_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "files/balance/temp_dir.h"

namespace sstkez {
namespace {

TEST(ParsePraemienLineTest, Lines) {
  const struct {
    std::string line, pnr, bonus;
  } cases[] = {
      {"4711 12.5 7\n", "4711", "ZG  12,5%  ZK     7%"},
      {"4711 00.5 3.25 99\n", "4711", "ZG   0,5%  ZK  3,25%"},
      {"4711 0.75 100.00\n", "4711", "ZG  0,75%  ZK 00,00%"},
      {"4711 007 0\n", "4711", "ZG     7%  ZK      %"},
      {"4711\n", "4711", "ZG      %  ZK      %"},
      {"4711   12.5   7\n", "4711", "ZG  12,5%  ZK     7%"},
      {"4711 12.5 7\r\n", "4711", "ZG  12,5%  ZK     7%"},
      {"4711 12.5\r7\n", "4711", "ZG  12,5%  ZK      %"},  // a CR ends the line
      {" 4711 1 2\n", "4711", "ZG     1%  ZK     2%"},     // one leading blank is skipped
      {"  4711 1 2\n", "", "ZG  4711%  ZK     1%"},        // two make the first item field 2
      {"4711\t1 2\n", "4711\t1", "ZG     2%  ZK      %"},  // a tab is an ordinary character
      {"4711 0 5\n", "4711", "ZG      %  ZK     5%"},
      {"4711 5 0", "4711", "ZG     5%  ZK     0%"},  // "0" as the last character stays
      {"4711 10 0.0\n", "4711", "ZG    10%  ZK   0,0%"},
      {"", "", "ZG      %  ZK      %"},
      {"\n", "", "ZG      %  ZK      %"},
      // Longer than the entry could hold: kept whole, the last five of a value.
      {"123456789 12345678901.5 1\n", "123456789", "ZG 901,5%  ZK     1%"},
  };
  for (const auto& c : cases) {
    const PraemienEntry entry = ParsePraemienLine(c.line);
    EXPECT_EQ(entry.pnr, c.pnr) << c.line;
    EXPECT_EQ(entry.bonus, c.bonus) << c.line;
    EXPECT_EQ(entry.bonus.size(), 20u) << c.line;
  }
}

class ReadPraemienDatenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.SetDebug(true);
    log_.SetObserver([this](std::string_view m) { messages_.emplace_back(m); });
  }
  int Read(std::string_view content) {
    return ReadPraemienDaten(list_, log_, dir_.Write("PraemienARVO.txt", content).string());
  }
  std::vector<std::string> Pnrs() const {
    std::vector<std::string> pnrs;
    for (const auto& e : list_.entries) pnrs.push_back(e.pnr);
    return pnrs;
  }

  testing::TempDir dir_;
  RunLog log_;
  std::vector<std::string> messages_;
  PraemienList list_;
};

TEST_F(ReadPraemienDatenTest, ReadsOneEntryPerLine) {
  ASSERT_EQ(Read("4711 12.5 7\r\n0815 00.5 3.25 99\r\n\r\n42 1"), 1);
  EXPECT_EQ(Pnrs(), (std::vector<std::string>{"4711", "0815", "", "42"}));
  EXPECT_EQ(list_.entries[1].bonus, "ZG   0,5%  ZK  3,25%");
  EXPECT_EQ(list_.entries[3].bonus, "ZG     1%  ZK      %");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReadPraemienDatenTest, EmptyFile) {
  EXPECT_EQ(Read(""), 1);
  EXPECT_TRUE(list_.entries.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReadPraemienDatenTest, LongLinesAreReadInPiecesOf49) {
  // 48 characters and the line feed fit one piece; the CR of CR LF does not
  // count.
  const std::string fits = "4711 1 2" + std::string(40, ' ');
  ASSERT_EQ(Read(fits + "\r\n"), 1);
  EXPECT_EQ(Pnrs(), (std::vector<std::string>{"4711"}));

  // 49 characters: the lone line feed is a piece of its own.
  ASSERT_EQ(Read(fits + " \n"), 1);
  EXPECT_EQ(Pnrs(), (std::vector<std::string>{"4711", ""}));

  // What follows the first 49 characters is parsed as a line of its own.
  ASSERT_EQ(Read("4711 1 2" + std::string(41, ' ') + "0815 3 4\n"), 1);
  EXPECT_EQ(Pnrs(), (std::vector<std::string>{"4711", "0815"}));
  EXPECT_EQ(list_.entries[1].bonus, "ZG     3%  ZK     4%");
}

TEST_F(ReadPraemienDatenTest, MissingFile) {
  list_.entries.push_back(ParsePraemienLine("4711 1 2\n"));
  EXPECT_EQ(ReadPraemienDaten(list_, log_, (dir_.path() / "none.txt").string()), 0);
  EXPECT_TRUE(list_.entries.empty());
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"Oeffnen der Praemiensystemdatei ist fehlgeschlagen"}));
}

TEST_F(ReadPraemienDatenTest, ReadingAgainReplacesTheList) {
  ASSERT_EQ(Read("4711 1 2\n0815 3 4\n"), 1);
  ASSERT_EQ(Read("0815 5 6\n"), 1);
  EXPECT_EQ(Pnrs(), (std::vector<std::string>{"0815"}));
}

TEST(PraemienFileTest, DefaultPathInHostForm) {
  EXPECT_EQ(PraemienFilePath(), HostPath("..\\..\\transfer\\ARVO\\PraemienARVO.txt"));
#ifndef _WIN32
  EXPECT_EQ(PraemienFilePath(), "../../transfer/ARVO/PraemienARVO.txt");
#endif
}

TEST(ApplyPraemieTest, FirstExactMatchWins) {
  PraemienList list;
  for (const char* line : {"4711 12.5 7\n", "0815 1 2\n", "4711 99 99\n", "123456789 3 4\n"}) {
    list.entries.push_back(ParsePraemienLine(line));
  }
  const struct {
    std::string pnr, f10;
  } cases[] = {
      {"4711", "ZG  12,5%  ZK     7%"},  // listed twice: the first line
      {"0815", "ZG     1%  ZK     2%"},
      {"471", "Flex"},  // whole text only
      {"47111", "Flex"},
      {"12345678", "Flex"},  // an over-long number matches no one
      {"", "Flex"},
  };
  for (const auto& c : cases) {
    SaldoRecord record(kSaldoFieldCount);
    InitSaldoRecord(record);
    record[kF10] = "Flex";
    ApplyPraemie(list, c.pnr, record);
    EXPECT_EQ(record[kF10], c.f10) << c.pnr;
  }
}

}  // namespace
}  // namespace sstkez
