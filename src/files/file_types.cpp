#include "files/file_types.h"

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

namespace sstkez {

std::span<const FileType* const> FileTypes() {
  static const FileType* const kTypes[] = {
      &mgsst20p::kFileType, &mgsst35p::kFileType, &mgsst41p::kFileType, &mnd::kFileType,
      &idstamm::kFileType,  &saldo::kFileType,    &kst::kFileType,      &aswbkl::kFileType,
      &ftg::kFileType,      &mst::kFileType,      &mdt::kFileType,      &fcd::kFileType,
  };
  return kTypes;
}

}  // namespace sstkez
