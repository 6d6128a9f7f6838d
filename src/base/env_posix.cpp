/*
 * Converts times with localtime_r and sets the heap's trim threshold through mallopt where the C
 * library is glibc.
 */
#include "base/env.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>

namespace sstkez {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return std::tm{};
  return local;
}

void KeepFreedHeapTop(std::size_t bytes) {
#if defined(__GLIBC__)
  // mallopt takes an int, so a larger size is capped at INT_MAX.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX)));
#else
  (void)bytes;
#endif
}

}  // namespace sstkez
