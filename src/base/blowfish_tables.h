// Published initial values of the Blowfish P-array and S-boxes (the
// hexadecimal digits of pi's fractional part). Internal to blowfish.cpp.
#pragma once

#include <cstdint>

namespace sstkez {

extern const std::uint32_t kBlowfishInitialP[18];
extern const std::uint32_t kBlowfishInitialS[4][256];

}  // namespace sstkez
