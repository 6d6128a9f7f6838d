/*
 * Converts times with localtime_s; the heap setting has no effect here.
 */
#include "base/env.h"

namespace sstkez {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  if (localtime_s(&local, &when) != 0) return std::tm{};
  return local;
}

void KeepFreedHeapTop(std::size_t /*bytes*/) {}

}  // namespace sstkez
