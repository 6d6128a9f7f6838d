#include "files/balance/saldo.h"
#include "files/master/mnd.h"
#include "run/run_control.h"

namespace sstkez {

Dispatch DefaultDispatch() {
  Dispatch d;
  // Checked in this order; the first three characters of the file type decide.
  d.writers = {
      {"MND", Fill_MndStamm},
      {"SLD", Fill_Saldo},
  };
  return d;
}

}  // namespace sstkez
