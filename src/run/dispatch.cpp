#include "files/absence/mdt.h"
#include "files/absence/mst.h"
#include "files/master/mnd.h"
#include "run/run_control.h"

namespace sstkez {

Dispatch DefaultDispatch() {
  Dispatch d;
  // Checked in this order; the first three characters of the file type decide.
  d.writers = {
      {"MND", Fill_MndStamm},
      {"MST", Fill_Mst},
      {"MDT", Fill_Mdt},
  };
  return d;
}

}  // namespace sstkez
