// The blocking pauses of the run go through this interface so that tests can
// record them instead of sleeping.
#pragma once

namespace sstkez {

class Pauser {
 public:
  virtual ~Pauser() = default;
  virtual void Pause(int milliseconds) = 0;
};

// Production pauser: blocks the process.
class SleepPauser : public Pauser {
 public:
  void Pause(int milliseconds) override;
};

}  // namespace sstkez
