/*
 * Holds the list of file types and finds entries in it by command-line code or by file name. Both
 * searches walk the same table and return pointers to its static entries, which the caller does
 * not own. The code search stops at the first match, while the file-name search collects every
 * type that fits.
 */
#include "files/file_types.h"

#include <algorithm>
#include <string>

#include "base/text.h"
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

const FileType* FileTypeNamed(std::string_view name) {
  std::string code(name.substr(0, 3));
  UpperCase(code);
  for (const FileType* type : FileTypes()) {
    if (code == type->code) return type;
  }
  return nullptr;
}

std::vector<const FileType*> FileTypesOfFileName(std::string_view fileName) {
  const auto slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  std::string stem(fileName.substr(0, fileName.find('.')));
  UpperCase(stem);
  // The length test keeps a file named just "_upd" from ending up with an empty stem.
  if (stem.size() > 4 && stem.ends_with("_UPD")) stem.resize(stem.size() - 4);
  std::vector<const FileType*> found;
  if (stem.empty()) return found;
  for (const FileType* type : FileTypes()) {
    std::string writer(type->writer);
    if (writer.starts_with("Fill_")) writer.erase(0, 5);
    std::string usage(type->usage);
    // Keeps the last word: "BKL  f. Berechtigungsklassen" leaves "Berechtigungsklassen". Without a
    // space, npos + 1 wraps to 0 and the whole text stays.
    usage.erase(0, usage.find_last_of(' ') + 1);
    for (std::string* name : {&writer, &usage}) UpperCase(*name);
    // The three names are tested together, so a type that fits by several of them is still listed
    // once.
    if (stem == type->code || stem == writer || stem == usage) found.push_back(type);
  }
  return found;
}

}  // namespace sstkez
