// Fuzz targets: each feeds one input to a reader of outside input and checks
// what the reader's contract promises. The libFuzzer executables (fuzz_main.cpp)
// and the corpus replay test of the normal suite call the same functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace sstkez::fuzz {

struct Target {
  std::string_view name;  // also the folder of its seed corpus: fuzz/corpus/<name>/
  // Runs the input; returns "" when every checked property holds, else a
  // description of the first one that does not.
  std::string (*run)(std::string_view input);
};

// Every target:
// - "ini_file": the configuration file. Input: a cipher key, a lookup and a
//   record to write (each length-prefixed, see IniInput in targets.cpp), then
//   the file's bytes. Runs HexToBytes, EncryptIniValue/DecryptIniValue,
//   ListIniRecords, ReadIniEntry and WriteIniRecord.
// - "flex_config": the bytes of "SaldoKEZ.ini". Runs ReadFlexConfig,
//   ParseFlexCodes on every line and FillFlexFields.
// - "bonus_file": the bytes of the bonus file. Runs ReadPraemienDaten,
//   ParsePraemienLine and ApplyPraemie.
// - "run_control": two bytes that script the fake session and the writers'
//   results, then the arguments separated by line feeds. Runs RunControl.
std::span<const Target> Targets();

// The target called `name`; nullptr when there is none.
const Target* FindTarget(std::string_view name);

}  // namespace sstkez::fuzz
