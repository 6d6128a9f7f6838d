#include "base/blowfish.h"

#include <cstring>
#include <utility>

#include "base/blowfish_tables.h"

namespace sstkez {
namespace {

std::uint32_t Round(const BlowfishSchedule& schedule, std::uint32_t x) {
  const std::uint32_t a = (x >> 24) & 0xFF;
  const std::uint32_t b = (x >> 16) & 0xFF;
  const std::uint32_t c = (x >> 8) & 0xFF;
  const std::uint32_t d = x & 0xFF;
  return ((schedule.s[0][a] + schedule.s[1][b]) ^ schedule.s[2][c]) + schedule.s[3][d];
}

}  // namespace

void BlowfishInit(BlowfishSchedule& schedule, const unsigned char* key, std::size_t keyLength) {
  std::memcpy(schedule.p, kBlowfishInitialP, sizeof schedule.p);
  std::memcpy(schedule.s, kBlowfishInitialS, sizeof schedule.s);

  // Key bytes, cycling over the key, packed big-endian into one word per
  // P-array entry. Only the first 72 bytes can reach the P-array; an empty key
  // leaves the P-array as initialised.
  if (keyLength > 0) {
    std::size_t next = 0;
    for (std::uint32_t& entry : schedule.p) {
      std::uint32_t word = 0;
      for (int i = 0; i < 4; ++i) {
        word = (word << 8) | key[next];
        next = (next + 1) % keyLength;
      }
      entry ^= word;
    }
  }

  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (int i = 0; i < 18; i += 2) {
    BlowfishEncrypt(schedule, left, right);
    schedule.p[i] = left;
    schedule.p[i + 1] = right;
  }
  for (auto& box : schedule.s) {
    for (int i = 0; i < 256; i += 2) {
      BlowfishEncrypt(schedule, left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void BlowfishEncrypt(const BlowfishSchedule& schedule, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= schedule.p[i];
    r ^= Round(schedule, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= schedule.p[16];
  l ^= schedule.p[17];
  left = l;
  right = r;
}

void BlowfishDecrypt(const BlowfishSchedule& schedule, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = 17; i > 1; --i) {
    l ^= schedule.p[i];
    r ^= Round(schedule, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= schedule.p[1];
  l ^= schedule.p[0];
  left = l;
  right = r;
}

void BlowfishWipe(BlowfishSchedule& schedule) {
  // Stores through a volatile pointer are observable behaviour, so the
  // optimiser cannot drop them even when the schedule is not read afterwards.
  volatile std::uint32_t* words = schedule.p;
  for (std::size_t i = 0; i < 18; ++i) words[i] = 0;
  for (auto& box : schedule.s) {
    volatile std::uint32_t* entries = box;
    for (std::size_t i = 0; i < 256; ++i) entries[i] = 0;
  }
}

}  // namespace sstkez
