#include "files/absence/fcd.h"
#include "files/master/kst.h"
#include "files/master/mnd.h"
#include "files/terminal/ftg.h"
#include "run/run_control.h"

namespace sstkez {

Dispatch DefaultDispatch() {
  Dispatch d;
  // Checked in this order; the first three characters of the file type decide.
  d.writers = {
      {"MND", Fill_MndStamm},
      {"KST", Fill_Kst},
      {"FTG", Fill_Ftg},
      {"FCD", Fill_Fcd},
  };
  return d;
}

}  // namespace sstkez
