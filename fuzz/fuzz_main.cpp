// libFuzzer entry point of one target, chosen at build time by
// SSTKEZ_FUZZ_TARGET. A violated property aborts, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sstkez::fuzz::Target* const target = sstkez::fuzz::FindTarget(SSTKEZ_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "unknown fuzz target %s\n", SSTKEZ_FUZZ_TARGET);
    std::abort();
  }
  const std::string failure =
      target->run(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", SSTKEZ_FUZZ_TARGET, failure.c_str());
    std::abort();
  }
  return 0;
}
