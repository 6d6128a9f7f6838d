// Blowfish block cipher (64-bit blocks, 16 rounds) as used by the
// configuration file's value encryption. The project's own code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sstkez {

// P-array and S-boxes: 18 + 4 x 256 words (4,168 bytes).
struct BlowfishSchedule {
  std::uint32_t p[18];
  std::uint32_t s[4][256];
};

// Builds the key schedule from `keyLength` key bytes (1 to 56).
void BlowfishInit(BlowfishSchedule& schedule, const unsigned char* key, std::size_t keyLength);

// Encrypts or decrypts one block given as its two 32-bit halves, in place.
void BlowfishEncrypt(const BlowfishSchedule& schedule, std::uint32_t& left, std::uint32_t& right);
void BlowfishDecrypt(const BlowfishSchedule& schedule, std::uint32_t& left, std::uint32_t& right);

// Overwrites the schedule with zeros in a way the optimiser keeps.
void BlowfishWipe(BlowfishSchedule& schedule);

}  // namespace sstkez
