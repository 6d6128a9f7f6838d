#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/master/mnd.h"
#include "run/run_control.h"

namespace sstkez {

Dispatch DefaultDispatch() {
  Dispatch d;
  // Checked in this order; the first three characters of the file type decide.
  d.writers = {
      {"MND", Fill_MndStamm},
      {"IDN", Fill_IDStamm},
      {"BKL", Fill_AswBkl},
  };
  return d;
}

}  // namespace sstkez
