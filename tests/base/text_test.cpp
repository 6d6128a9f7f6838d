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

namespace sstkez {
namespace {

TEST(MaskSecretsTest, PasswordSettingsOnly) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"host=127.0.0.1 password=Sekret7 port=5", "host=127.0.0.1 password=*** port=5"},
      {"host=x PassWord='a b\\' c' user=u", "host=x PassWord=*** user=u"},
      {"postgresql://h/db?user=u&password=p%40x&sslmode=off",
       "postgresql://h/db?user=u&password=***&sslmode=off"},
      {"Driver={Ora};DBQ=X;UID=u;PWD={a;b}", "Driver={Ora};DBQ=X;UID=u;PWD=***"},
      {"Driver={Ora};PWD=x;", "Driver={Ora};PWD=***;"},
      // Nothing else is touched: a password that also occurs in other words
      // or numbers is not searched for.
      {"connection to server at \"127.0.0.1\", port 1 failed",
       "connection to server at "
       "\"127.0.0.1\", port 1 failed"},
      {"password authentication failed for user \"postgres\"",
       "password authentication failed for user \"postgres\""},
      {"mypassword=1", "mypassword=1"},
      {"password=", "password=***"},
      // A URI's user part.
      {"postgresql://user:secret@host/db", "postgresql://user:***@host/db"},
      {"NET8 postgres://u:p%40ss@h:5432/db?sslmode=off x",
       "NET8 postgres://u:***@h:5432/db?sslmode=off x"},
      {"postgresql://user@host/db", "postgresql://user@host/db"},
      {"postgresql://host:5432/db", "postgresql://host:5432/db"},
      {"http://h/a@b:c", "http://h/a@b:c"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
}

}  // namespace
}  // namespace sstkez
