// sstkez-ini: writes and reads records of the configuration file.
// with the cipher key of the deployment (SSTKEZ_INI_CIPHER_KEY or
// SSTKEZ_INI_CIPHER_KEY_FILE), and tries an installation. For
// administrators, the demo and the tests.
//
//   sstkez-ini set <file> <KEY> <value>   write or replace the record of KEY;
//                                         the first set also writes the key
//                                         check record (SSTKEZ_KEY_CHECK)
//   sstkez-ini get <file> <KEY>           print the value a lookup of KEY gets
//   sstkez-ini check                      try every file type as the tool would,
//                                         in the tool's working directory
//
// Exit codes: 0 done, 1 failure, 2 wrong usage or a value too long to store;
// check: 0 ready, 99 not ready, 90 wrong usage.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/ini_check.h"
#include "base/ini_file.h"
#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/context.h"

namespace {

using namespace sstkez;

int Usage() {
  std::fprintf(stderr,
               "usage: sstkez-ini set <file> <KEY> <value>\n"
               "       sstkez-ini get <file> <KEY>\n"
               "       sstkez-ini check   (in the tool's working directory)\n"
               "The cipher key comes from %s or from the first line of the file named by %s.\n"
               "The first set also writes the record %.*s, by which a wrong key is told;\n"
               "set and get refuse a key other than the file's.\n",
               kCipherKeyEnv, kCipherKeyFileEnv, static_cast<int>(kKeyCheckName.size()),
               kKeyCheckName.data());
  return 2;
}

// The lookup the export tool makes: empty section, number 0.
IniEntry Lookup(const std::string& file, const std::string& key, const std::string& cipherKey) {
  BlowfishSchedule schedule;
  return ReadIniEntry("", key, 0, file, cipherKey, schedule);
}

// The number for the record of `key`: its own when it exists with a number
// other than 0; otherwise the next after the highest one in the file, so
// that it never reads as 0. Nullopt when none is free.
std::optional<std::int32_t> RecordNumber(const std::string& file, std::string_view key) {
  const auto records = ListIniRecords(file);
  const auto same =
      std::find_if(records.begin(), records.end(), [&](const IniEntry& r) { return r.key == key; });
  std::int64_t number = 0;
  if (same != records.end() && same->number != 0) {
    number = same->number;
  } else {
    for (const IniEntry& record : records) number = std::max<std::int64_t>(number, record.number);
    number += 1;
  }
  if (number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

int WrongKey(const std::string& file) {
  std::fprintf(stderr, "sstkez-ini: the values of %s cannot be decrypted with the key given\n",
               file.c_str());
  return 1;
}

// A file holds values of one key. Its key check record decides; a file
// without one gets it with the first value set, once every value already
// there decrypts as under its own key (a wrong key seldom gives such text).
int Set(const std::string& file, const std::string& key, const std::string& value,
        const std::string& cipherKey) {
  if (value.size() > kMaxIniValueLength) {
    std::fprintf(stderr,
                 "sstkez-ini: the value of %s has %zu characters; a record holds at most %zu\n",
                 key.c_str(), value.size(), kMaxIniValueLength);
    return 2;
  }
  if (key == kKeyCheckName) {
    std::fprintf(stderr, "sstkez-ini: %s is written by sstkez-ini itself\n", key.c_str());
    return 2;
  }
  BlowfishSchedule schedule;
  const KeyCheck keyCheck = CheckIniCipherKey(file, cipherKey, schedule);
  if (keyCheck == KeyCheck::kWrong) return WrongKey(file);
  if (keyCheck == KeyCheck::kNoCheckValue) {
    for (const IniEntry& record : ListIniRecords(file)) {
      if (!PlausibleIniValue(record.value, cipherKey, schedule)) return WrongKey(file);
    }
  }
  const auto number = RecordNumber(file, key);
  if (!number) {
    std::fprintf(stderr, "sstkez-ini: no free record number in %s\n", file.c_str());
    return 1;
  }
  if (!WriteIniRecord(file, key, *number, key, value, cipherKey)) {
    std::fprintf(stderr, "sstkez-ini: cannot write the record of %s to %s\n", key.c_str(),
                 file.c_str());
    return 1;
  }
  if (keyCheck == KeyCheck::kNoCheckValue) {
    const auto checkNumber = RecordNumber(file, kKeyCheckName);
    if (!checkNumber || !WriteIniKeyCheck(file, *checkNumber, cipherKey)) {
      std::fprintf(stderr, "sstkez-ini: cannot write the key check record to %s\n", file.c_str());
      return 1;
    }
  }
  const IniEntry check = Lookup(file, key, cipherKey);
  if (check.key != key || check.value != value) {
    std::fprintf(stderr,
                 "sstkez-ini: record of %s written, but a lookup of %s is answered by an earlier "
                 "record (section \"%s\", number %d, key \"%s\")\n",
                 key.c_str(), key.c_str(), check.section.c_str(), static_cast<int>(check.number),
                 check.key.c_str());
    return 1;
  }
  return 0;
}

int Get(const std::string& file, const std::string& key, const std::string& cipherKey) {
  BlowfishSchedule schedule;
  if (CheckIniCipherKey(file, cipherKey, schedule) == KeyCheck::kWrong) return WrongKey(file);
  const IniEntry entry = Lookup(file, key, cipherKey);
  if (!entry.matched) {
    std::fprintf(stderr, "sstkez-ini: no record of %s answers a lookup of %s\n", file.c_str(),
                 key.c_str());
    return 1;
  }
  std::printf("%s\n", entry.value.c_str());
  return 0;
}

// The run log stays untouched (no path): the messages are shown by the check.
int Check() {
  std::setlocale(LC_NUMERIC, "C");
  RunLog log;
  SleepPauser pauser;
  db::Session session(log, pauser);
  const char* reference = std::getenv("SSTKEZ_REFERENCE_MODE");
  session.connection().SetReference(reference != nullptr && std::string_view(reference) == "1");
  ExportContext ctx(log, session);
  std::error_code error;
  std::filesystem::path scratch = std::filesystem::temp_directory_path(error);
  if (error) scratch = ".";
  const int code = CheckInstallation(ctx, scratch, std::cout);
  std::cout.flush();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "check") {
    if (argc != 2) {
      Usage();
      return 90;
    }
    return Check();
  }
  const bool isSet = command == "set" && argc == 5;
  const bool isGet = command == "get" && argc == 4;
  if (!isSet && !isGet) return Usage();
  const auto cipherKey = ReadIniCipherKey();
  if (!cipherKey) {
    std::fprintf(stderr, "sstkez-ini: no cipher key: set %s or %s\n", kCipherKeyEnv,
                 kCipherKeyFileEnv);
    return 1;
  }
  return isSet ? Set(argv[2], argv[3], argv[4], *cipherKey) : Get(argv[2], argv[3], *cipherKey);
}
