/*
 * Converts sample texts between Windows-1252 and UTF-8 in both directions, through the calls that
 * return a string and those that write into a string passed in. One table of lossless pairs drives
 * the first two tests, so a row added there is checked against both forms. Input with no
 * counterpart on the other side is tested apart, because it cannot make the round trip.
 */
#include "db/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace sstkez::db {
namespace {

struct Pair {
  const char* name;
  std::string cp1252;
  std::string utf8;
};

// Texts that convert both ways without loss.
const Pair kPairs[] = {
    {"empty", "", ""},
    {"ascii", "Meyer 42", "Meyer 42"},
    {"umlaut first", "\xE4nderung", "\xC3\xA4nderung"},
    {"umlaut after ascii",
     "Stra\xDF"
     "e",
     "Stra\xC3\x9F"
     "e"},
    {"euro and dash", "5\x80 \x96 x", "5\xE2\x82\xAC \xE2\x80\x93 x"},
    {"last byte", "\xFF", "\xC3\xBF"},
};

TEST(EncodingTest, ConvertsBothWays) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    EXPECT_EQ(Cp1252ToUtf8(pair.cp1252), pair.utf8);
    EXPECT_EQ(Utf8ToCp1252(pair.utf8), pair.cp1252);
  }
}

TEST(EncodingTest, IntoReusedStorageLeavesNothingOfTheTextBefore) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    // Longer than any result in the table, so appending or leaving an old tail would show; the
    // empty pair must clear it.
    std::string out = "a longer text that was here before the conversion";
    Cp1252ToUtf8(pair.cp1252, out);
    EXPECT_EQ(out, pair.utf8);
    out = "another longer text that was here before the conversion";
    Utf8ToCp1252(pair.utf8, out);
    EXPECT_EQ(out, pair.cp1252);
  }
}

TEST(EncodingTest, WhatTheOtherSideLacks) {
  // Undefined Windows-1252 bytes become U+FFFD; characters outside it and
  // malformed sequences become "?".
  EXPECT_EQ(Cp1252ToUtf8("a\x81"
                         "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf8ToCp1252("a\xE2\x82\xAA"
                         "b"),
            "a?b");  // U+20AA
  // Four bytes give one "?": replacement counts characters, not bytes.
  EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                         "b"),
            "a?b");                        // U+1F600
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");  // cut sequence
  EXPECT_EQ(Utf8ToCp1252("a\x80"
                         "b"),
            "a?b");  // stray continuation
}

}  // namespace
}  // namespace sstkez::db
