#include "base/text.h"

#include <gtest/gtest.h>

namespace sstkez {
namespace {

TEST(UpperCaseTest, OnlyAsciiLettersChange) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"mnd", "MND"}, {"Mnd", "MND"}, {"20p", "20P"}, {"a\xE4z", "A\xE4Z"}, {"", ""},
  };
  for (auto& c : cases) {
    std::string text = c.in;
    UpperCase(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(TextTest, HostPathAndTrimRight) {
  EXPECT_EQ(HostPath("..\\..\\Files\\Quorvanta.Ini"), "../../Files/Quorvanta.Ini");
  std::string s = " a b \t \t";
  TrimRight(s);
  EXPECT_EQ(s, " a b");
  s = " \t";
  TrimRight(s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(Format("Fehler in Fkt. %s(). RC: %ld", "X", -942L), "Fehler in Fkt. X(). RC: -942");
}

}  // namespace
}  // namespace sstkez
