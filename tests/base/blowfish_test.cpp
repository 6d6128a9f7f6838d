// The value cipher: Blowfish against the published test vectors and OpenSSL,
// the byte order of the configuration file's values, and the hex rule.
#define OPENSSL_SUPPRESS_DEPRECATED  // BF_set_key and BF_ecb_encrypt, for the cross-check only

#include "base/blowfish.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/ini_file.h"

namespace sstkez {
namespace {

// Relies on HexToBytes, itself under test here, so the digits must be upper case. Sixteen digits
// give eight bytes.
std::string FromHex(std::string_view hex) {
  std::string out(hex.size() / 2, '\0');
  HexToBytes(hex, hex.size(), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// Upper case, because the results are compared as text with the vectors and with what
// EncryptIniValue returns. The unsigned loop variable keeps b >> 4 within 0 to 15.
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) out += {kDigits[b >> 4], kDigits[b & 0x0F]};
  return out;
}

// The configuration file's form of a block: the bytes of each half reversed.
std::string ReverseHalves(std::string bytes) {
  // 0123456789ABCDEF becomes 67452301EFCDAB89. A second pass restores the input, so the same
  // function converts in both directions; a rest of fewer than four bytes stays as it is.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                 bytes.begin() + static_cast<std::ptrdiff_t>(i + 4));
  }
  return bytes;
}

// Reads the first four bytes only, so a caller passes the whole block for the left half and
// substr(4) for the right. Bytes 01 23 45 67 give 0x01234567; the inner casts stop bytes from 0x80
// up from being sign-extended.
std::uint32_t BigEndian(std::string_view b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3]));
}

// Standard Blowfish (big-endian halves) through OpenSSL.
std::string OpenSslEncrypt(std::string_view key, std::string_view block) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(key.data()));
  std::string out(8, '\0');
  // Encrypts exactly one block of eight bytes, without padding or chaining; the block must not be
  // shorter.
  BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(block.data()),
                 reinterpret_cast<unsigned char*>(out.data()), &schedule, BF_ENCRYPT);
  return out;
}

// Each string is 16 upper case hex digits, that is eight bytes, in the standard byte order.
struct Vector {
  const char *key, *plain, *cipher;
};
// Published test vectors (Eric Young's set).
constexpr Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
};

TEST(BlowfishTest, PublishedVectorsOnStandardHalves) {
  for (const Vector& v : kVectors) {
    const std::string key = FromHex(v.key), plain = FromHex(v.plain);
    // OpenSSL goes first: if this fails as well, the vector or the helpers are wrong rather than
    // our cipher.
    EXPECT_EQ(ToHex(OpenSslEncrypt(key, plain)), v.cipher) << v.key;

    BlowfishSchedule schedule;
    BlowfishInit(schedule, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    std::uint32_t left = BigEndian(plain), right = BigEndian(plain.substr(4));
    // Both halves are changed in place, so the decryption below starts from this result and must
    // lead back to the plain text.
    BlowfishEncrypt(schedule, left, right);
    EXPECT_EQ(left, BigEndian(FromHex(v.cipher))) << v.key;
    EXPECT_EQ(right, BigEndian(FromHex(v.cipher).substr(4))) << v.key;
    BlowfishDecrypt(schedule, left, right);
    EXPECT_EQ(left, BigEndian(plain)) << v.key;
    EXPECT_EQ(right, BigEndian(plain.substr(4))) << v.key;
  }
}

TEST(BlowfishTest, PublishedVectorsInTheFileByteOrder) {
  for (const Vector& v : kVectors) {
    const std::string key = FromHex(v.key);
    // Text and cipher are reversed by halves, the key is not. For the last vector the plain bytes
    // become 67452301EFCDAB89 and the stored value 0FABCE0A8DA2A0C6.
    const std::string plain = ReverseHalves(FromHex(v.plain));
    const std::string stored = ToHex(ReverseHalves(FromHex(v.cipher)));
    BlowfishSchedule schedule;
    EXPECT_EQ(EncryptIniValue(plain, key, schedule), stored) << v.key;
    // The plain value ends at its first zero byte.
    EXPECT_EQ(DecryptIniValue(stored, key, schedule), plain.substr(0, plain.find('\0'))) << v.key;
  }
}

TEST(BlowfishTest, MatchesOpenSslForRandomSevenByteKeys) {
  // The fixed seed makes a failing key and block come up again in the next run.
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> byte(0, 255);
  const auto randomBytes = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(byte(random));
    return s;
  };
  for (int i = 0; i < 200; ++i) {
    const std::string key = randomBytes(7), block = randomBytes(8);
    BlowfishSchedule schedule;
    // Only encryption is compared: a random block may hold a zero byte, where DecryptIniValue
    // would end the value.
    EXPECT_EQ(EncryptIniValue(ReverseHalves(block), key, schedule),
              ToHex(ReverseHalves(OpenSslEncrypt(key, block))))
        << ToHex(key) << " " << ToHex(block);
  }
}

// The value is filled up to whole blocks of eight bytes, each stored as 16 digits: 9 and 15
// characters both take two blocks, so 32 digits. The padding must not show after decryption.
TEST(BlowfishTest, RoundTripAndPadding) {
  const std::string key = "QVKEYAB";
  struct Case {
    std::string plain;
    std::size_t digits;
  } cases[] = {
      {"", 0},           {"a", 16},
      {"12345678", 16},  // exactly 8: no padding block
      {"123456789", 32}, {"tiger;pass 1234", 32},
  };
  BlowfishSchedule schedule;
  for (const Case& c : cases) {
    const std::string stored = EncryptIniValue(c.plain, key, schedule);
    EXPECT_EQ(stored.size(), c.digits) << c.plain;
    EXPECT_EQ(DecryptIniValue(stored, key, schedule), c.plain);
    // A key that differs in its last letter must not give the value back. The empty value decrypts
    // to nothing under either key, so it is compared with "x" to let the check hold.
    EXPECT_NE(DecryptIniValue(stored, "QVKEYAC", schedule), c.plain.empty() ? "x" : c.plain);
  }
}

TEST(BlowfishTest, OnlyUpperCaseDigitsDecrypt) {
  BlowfishSchedule schedule;
  const std::string stored = EncryptIniValue("scott", "QVKEYAB", schedule);
  std::string lower = stored;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(c)); });
  // Makes sure the stored value contains a letter; with decimal digits alone, lowering would
  // change nothing and the last check would prove nothing.
  ASSERT_NE(lower, stored);
  EXPECT_EQ(DecryptIniValue(stored, "QVKEYAB", schedule), "scott");
  EXPECT_NE(DecryptIniValue(lower, "QVKEYAB", schedule), "scott");
}

// Each pair gives (16 * high + low) mod 256. For "G0", G counts as 71 - 48 = 23, and 16 * 23 = 368
// leaves 112, or 0x70. The digit count is a limit that may exceed the text.
TEST(BlowfishTest, HexToBytesRule) {
  struct Case {
    std::string text;
    std::size_t digits;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"00FF9A", 6, {0x00, 0xFF, 0x9A}},
      {"ff", 2, {0x96}},   // (16 * 54 + 54) mod 256: lower case is no digit
      {"G0", 2, {0x70}},   // every other character counts as code - 48
      {"ABC", 3, {0xAB}},  // an odd digit is not used
      {"AB", 6, {0xAB}},   // never beyond the text
  };
  for (const Case& c : cases) {
    unsigned char out[8] = {};
    // The return value is the number of bytes written, so an odd or missing digit shows as a
    // shorter result, not as a zero byte.
    const std::size_t n = HexToBytes(c.text, c.digits, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + n), c.bytes) << c.text;
  }
}

TEST(BlowfishTest, PartialTrailingGroupIsIgnored) {
  BlowfishSchedule schedule;
  const std::string stored = EncryptIniValue("12345678", "QVKEYAB", schedule);
  // A block needs 16 digits, so tails of 0, 1 and 15 digits add nothing. The 15 digits alone,
  // below, give an empty value.
  for (const char* tail : {"", "A", "0123456789ABCDE"}) {
    EXPECT_EQ(DecryptIniValue(stored + tail, "QVKEYAB", schedule), "12345678") << tail;
  }
  EXPECT_EQ(DecryptIniValue("0123456789ABCDE", "QVKEYAB", schedule), "");
}

TEST(BlowfishTest, ScheduleIsZeroAfterEveryUse) {
  BlowfishSchedule schedule;
  // Captures the schedule by reference, so each call looks at its current state, both the p words
  // and every s box. The first call must come after a use, since the schedule starts
  // uninitialized.
  const auto allZero = [&] {
    return std::all_of(std::begin(schedule.p), std::end(schedule.p),
                       [](std::uint32_t w) { return w == 0; }) &&
           std::all_of(std::begin(schedule.s), std::end(schedule.s), [](const auto& box) {
             return std::all_of(std::begin(box), std::end(box),
                                [](std::uint32_t w) { return w == 0; });
           });
  };
  const std::string stored = EncryptIniValue("scott", "QVKEYAB", schedule);
  EXPECT_TRUE(allZero());
  // Fills the schedule without clearing it, which shows that allZero can fail. DecryptIniValue
  // then has to work despite the leftover contents and clear them. The 7 leaves out the literal's
  // closing zero.
  BlowfishInit(schedule, reinterpret_cast<const unsigned char*>("QVKEYAB"), 7);
  EXPECT_FALSE(allZero());
  EXPECT_EQ(DecryptIniValue(stored, "QVKEYAB", schedule), "scott");
  EXPECT_TRUE(allZero());
}

}  // namespace
}  // namespace sstkez
