// Replays the seed corpus of every fuzz target through the target's checks,
// so that an input that once failed stays a regression test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "support/paths.h"

namespace sstkez::fuzz {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and control bytes as stored, so the target sees the exact seed.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A target's run returns an empty text when its checks hold; any other text shows up as the
// failure.
TEST(FuzzCorpusTest, EveryTargetHoldsOnItsSeeds) {
  for (const Target& target : Targets()) {
    const fs::path folder = fs::path(testing::FuzzCorpusDir()) / target.name;
    std::vector<fs::path> files;
    // directory_iterator throws on a missing folder; this way the folder is reported below as
    // having no seeds.
    if (fs::is_directory(folder)) {
      for (const auto& item : fs::directory_iterator(folder)) {
        if (item.is_regular_file()) files.push_back(item.path());
      }
    }
    // Directory order is unspecified, so sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty()) << "no seeds for " << target.name << " in " << folder;
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.string());
      EXPECT_EQ(target.run(ReadBytes(file)), "");
    }
  }
}

// Compares addresses, so FindTarget must return the element of the list itself, and two targets of
// one name would fail.
TEST(FuzzCorpusTest, TargetsAreFoundByName) {
  for (const Target& target : Targets()) EXPECT_EQ(FindTarget(target.name), &target);
  EXPECT_EQ(FindTarget("no_such_target"), nullptr);
}

}  // namespace
}  // namespace sstkez::fuzz
