/*
 * Builds the table that ties the code of a file type to the function that writes it.
 * DefaultDispatch returns the table by value, so a caller can alter its copy without affecting
 * others.
 */
#include "app/run_control.h"
#include "files/absence/fcd.h"
#include "files/absence/mdt.h"
#include "files/absence/mst.h"
#include "files/balance/saldo.h"
#include "files/master/aswbkl.h"
#include "files/master/idstamm.h"
#include "files/master/kst.h"
#include "files/master/mnd.h"
#include "files/terminal/ftg.h"
#include "files/terminal/mgsst20p.h"
#include "files/terminal/mgsst35p.h"
#include "files/terminal/mgsst41p.h"
#include "files/terminal/selective.h"

namespace sstkez {

Dispatch DefaultDispatch() {
  Dispatch d;
  // Checked in this order; the first three characters of the file type decide.
  d.writers = {
      {"20P", Fill_MGSST20P}, {"35P", Fill_MGSST35P}, {"41P", Fill_MGSST41P},
      {"MND", Fill_MndStamm}, {"IDN", Fill_IDStamm},  {"SLD", Fill_Saldo},
      {"KST", Fill_Kst},      {"BKL", Fill_AswBkl},   {"FTG", Fill_Ftg},
      {"MST", Fill_Mst},      {"MDT", Fill_Mdt},      {"FCD", Fill_Fcd},
  };
  // Has no code in the table, as it serves the types that match none of them.
  d.selective = Fill_SelAswDnl;
  return d;
}

}  // namespace sstkez
