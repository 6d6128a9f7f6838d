// Every file type and update file the writers produce, read back by the
// sstkez-view program with --check: no fault, the type told by the file's
// name. (scripts/test-windows.sh reads the Windows build's files with
// sstkez-view.exe.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "export/frame.h"
#include "export/output_file.h"
#include "export/record_reader.h"
#include "files/file_types.h"
#include "support/engine_test.h"
#include "support/fixtures.h"
#include "support/paths.h"

namespace sstkez {
namespace {

using testing::Harness;

// Runs sstkez-view with `args`; returns its exit code and standard output
// (standard error along with it).
std::pair<int, std::string> View(const std::string& args) {
  const std::string command = "'" + testing::ViewBinary() + "' " + args + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class ViewTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing::LoadAllTypesFixture(*db);
  }
};

TEST_P(ViewTest, EveryWrittenFileReadsBackWithoutFault) {
  for (const FileType* type : FileTypes()) {
    for (const bool update : {false, true}) {
      if (update && type->update == nullptr) continue;
      SCOPED_TRACE(std::string(type->code) + (update ? " update" : " full"));
      Harness h(*db);
      h.ctx.productVersion = 5.9;
      h.ctx.workDir = h.out.path();
      std::string path;
      Result result;
      if (update) {
        h.ctx.outputPath = h.out.path().string();
        ASSERT_TRUE(SwitchTenant(h.ctx, {"L0001", "1", "M001", "1000"}));
        path = UpdatePath(h.ctx, type->update->fileName);
        const std::string code = type->code;
        result =
            testing::WriteUpdate(h.ctx, *type, code == "IDN" || code == "BKL" ? "A1001" : "A1");
      } else {
        path = h.Output(std::string(type->code) + ".imp");
        result = WriteFile(h.ctx, *type);
      }
      ASSERT_EQ(result, Result::kDone) << h.AllMessages();
      ASSERT_FALSE(Harness::ReadFile(path).empty());
      const auto [code, out] = View("--check '" + path + "'");
      EXPECT_EQ(code, 0) << out;
      EXPECT_EQ(out, "");
    }
  }
}

SSTKEZ_ON_ALL_ENGINES(ViewTest);

}  // namespace
}  // namespace sstkez
