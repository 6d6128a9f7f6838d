#include "base/pause.h"

#include <chrono>
#include <thread>

namespace sstkez {

void SleepPauser::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace sstkez
