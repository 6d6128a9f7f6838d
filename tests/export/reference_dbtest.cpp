// The fast paths (batched, merged and joined lookups, answers kept for later
// rows, statements rewritten for the planner) against the reference mode, in
// which every row runs the one-by-one statements on the session's
// connection, and so the reference mode with those statements run ahead on
// lookup connections: on seeded random installations, every full file and a
// download job of several badges must give the same bytes and the same run
// log in each mode, on every engine.
//
// CI runs the seeds of kSeeds; SSTKEZ_DIFF_SEEDS ("1-300", "7,12,40-45")
// runs others (scripts/differential.sh).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "db/session.h"
#include "export/frame.h"
#include "files/file_types.h"
#include "files/terminal/selective.h"
#include "support/engine_test.h"
#include "support/random_installation.h"

namespace sstkez {
namespace {

using testing::EngineKind;
using testing::Harness;

// The seeds CI runs on every engine (18 has a tenant with more badges than
// one batch of lookups takes). A seed that once found a fault stays: 1, 3, 5,
// 7 to 11, 13, 14 and 18 found the 20P update file without the zones of its
// readers' other control areas.
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18};

constexpr const char* kUpdateFiles[] = {"idstamm_upd.imp", "aswbkl_upd.imp", "mgsst20p_upd.imp",
                                        "mgsst35p_upd.imp", "mgsst41p_upd.imp"};

// The seeds of SSTKEZ_DIFF_SEEDS, numbers and ranges separated by commas,
// else kSeeds. An entry that is neither fails the test.
std::vector<std::uint32_t> Seeds() {
  const char* setting = std::getenv("SSTKEZ_DIFF_SEEDS");
  if (setting == nullptr || *setting == '\0') return {std::begin(kSeeds), std::end(kSeeds)};
  std::vector<std::uint32_t> seeds;
  std::string list = setting;
  for (std::size_t pos = 0; pos <= list.size();) {
    std::size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(pos, end - pos);
    pos = end + 1;
    unsigned long first = 0, last = 0;
    char rest = 0;
    const int read = std::sscanf(entry.c_str(), "%lu-%lu%c", &first, &last, &rest);
    if (read == 1) last = first;
    if ((read != 1 && read != 2) || last < first) {
      ADD_FAILURE() << "SSTKEZ_DIFF_SEEDS: not a seed or range: \"" << entry << "\"";
      return {};
    }
    for (unsigned long seed = first; seed <= last; ++seed) {
      seeds.push_back(static_cast<std::uint32_t>(seed));
    }
  }
  return seeds;
}

// A line as the report shows it: quoted, with bytes outside printable ASCII
// as \xNN.
std::string Shown(const std::string& line) {
  std::string shown = "\"";
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    shown += u >= 0x20 && u < 0x7F ? std::string(1, c) : Format("\\x%02X", u);
  }
  return shown + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// The first line in which `fast` and `reference` differ, with its number;
// empty when they are the same. `mode` names what `fast` ran.
std::string FirstDifference(const std::string& fast, const std::string& reference,
                            const char* mode) {
  if (fast == reference) return "";
  const std::vector<std::string> a = Lines(fast), b = Lines(reference);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const auto shown = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? Shown(lines[at]) : std::string("(no line)");
  };
  return Format("line %zu\n  %-11s %s\n  reference:  %s", i + 1, (std::string(mode) + ":").c_str(),
                shown(a, i).c_str(), shown(b, i).c_str());
}

// What one mode wrote: per file (and per run log) its name and content, in
// the order they were written.
using Outputs = std::vector<std::pair<std::string, std::string>>;

// The run's messages, its output folder shown as "<out>", and its result.
std::string RunLog(const Harness& h, Result result) {
  const std::string folder = h.out.path().string();
  std::string log;
  for (std::string message : h.messages) {
    for (std::size_t at; (at = message.find(folder)) != std::string::npos;) {
      message.replace(at, folder.size(), "<out>");
    }
    log += message + "\n";
  }
  return log + Format("result %ld\n", Code(result));
}

// How a run reads: the fast paths, or the reference mode with the rows'
// statements on the session's connection or run ahead on three more.
enum class Mode { kFast, kReference, kReferenceAhead };

// Connected as the tool connects, with the product version it reads and the
// working folder of the harness (no flexible columns, no bonus file).
void Prepare(Harness& h, Mode mode) {
  h.ctx.db().SetReference(mode != Mode::kFast);
  h.ctx.lookupConnections = mode == Mode::kReferenceAhead ? 3 : 1;
  double version = 0;
  (void)h.session.SQLReadProductVersion(db::kProductVersionPattern, version);
  h.ctx.productVersion = version;
  h.ctx.workDir = h.out.path();
}

// Every full file and the download job, each in a run of its own.
Outputs WriteAll(testing::TestDatabase& db, const testing::RandomInstallation& installation,
                 Mode mode) {
  Outputs outputs;
  for (const FileType* type : FileTypes()) {
    Harness h(db);
    Prepare(h, mode);
    const std::string path = h.Output(std::string(type->code) + ".imp");
    const Result result = WriteFile(h.ctx, *type);
    outputs.emplace_back(std::string(type->code) + " file", Harness::ReadFile(path));
    outputs.emplace_back(std::string(type->code) + " run log", RunLog(h, result));
  }
  Harness h(db);
  Prepare(h, mode);
  h.ctx.outputPath = h.out.path().string();
  const Result result = Fill_SelAswDnl(h.ctx, installation.jobKey);
  for (const char* name : kUpdateFiles) {
    outputs.emplace_back(std::string("job ") + name, Harness::ReadFile(UpdatePath(h.ctx, name)));
  }
  outputs.emplace_back("job run log", RunLog(h, result));
  return outputs;
}

class ReferenceTest : public ::testing::TestWithParam<EngineKind> {};

TEST_P(ReferenceTest, FastPathsWriteWhatTheOneByOneStatementsWrite) {
  const std::vector<std::uint32_t> seeds = Seeds();
  const char* engine = testing::EngineName(GetParam());
  std::size_t differing = 0;
  for (const std::uint32_t seed : seeds) {
    const testing::RandomInstallation installation = testing::MakeRandomInstallation(seed);
    auto db = testing::TestDatabase::Create(GetParam());
    testing::LoadRandomInstallation(*db, installation);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed << ": the installation cannot be built";
    const Outputs reference = WriteAll(*db, installation, Mode::kReference);
    bool differs = false;
    for (const auto& [mode, name] :
         {std::pair(Mode::kFast, "fast paths"), std::pair(Mode::kReferenceAhead, "run ahead")}) {
      const Outputs outputs = WriteAll(*db, installation, mode);
      ASSERT_EQ(outputs.size(), reference.size());
      for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string difference =
            FirstDifference(outputs[i].second, reference[i].second, name);
        if (difference.empty()) continue;
        differs = true;
        ADD_FAILURE() << "seed " << seed << ", " << engine << ", " << outputs[i].first << ", "
                      << difference << "\n  (again: SSTKEZ_DIFF_SEEDS=" << seed << ")";
        break;
      }
    }
    if (differs) ++differing;
  }
  std::cout << "[ reference ] " << engine << ": " << seeds.size() << " seeds, " << differing
            << " with a difference\n";
}

SSTKEZ_ON_ALL_ENGINES(ReferenceTest);

// Over ODBC a statement text is prepared once per connection and executed
// again with new values: in the reference mode, where every row runs its
// own lookups, no file type prepares a text twice.
TEST(OdbcPreparedOnceTest, ReferenceModePreparesEachTextOncePerConnection) {
  const std::vector<EngineKind> engines = testing::TestEngines();
  if (std::find(engines.begin(), engines.end(), EngineKind::kOdbcPostgres) == engines.end()) {
    GTEST_SKIP() << "no PostgreSQL ODBC data source configured";
  }
  const testing::RandomInstallation installation = testing::MakeRandomInstallation(18);
  auto db = testing::TestDatabase::Create(EngineKind::kOdbcPostgres);
  testing::LoadRandomInstallation(*db, installation);
  ASSERT_FALSE(HasFatalFailure());
  long long prepared = 0, executed = 0;
  const auto check = [&](Harness& h, const std::string& what) {
    const db::StatementCounts counts = h.ctx.db().Counts();
    EXPECT_GT(counts.prepared, 0) << what;
    prepared += counts.prepared;
    executed += counts.executed;
    for (const auto& [text, times] : counts.preparedTexts) {
      EXPECT_EQ(times, 1) << what << ": " << text;
    }
  };
  for (const FileType* type : FileTypes()) {
    Harness h(*db);
    Prepare(h, Mode::kReference);
    (void)WriteFile(h.ctx, *type);  // planted failures end some runs early
    check(h, type->code);
  }
  Harness h(*db);
  Prepare(h, Mode::kReference);
  h.ctx.outputPath = h.out.path().string();
  (void)Fill_SelAswDnl(h.ctx, installation.jobKey);
  check(h, "download job");
  // The lookups of every row ran again on their prepared statements.
  EXPECT_GT(executed, 2 * prepared);
}

// Run ahead, the rows' lookups leave the session's connection: over ODBC,
// where statements are counted, it executes a fraction of what it executes
// when it runs them itself.
TEST(LookupsAheadTest, RowLookupsRunOnTheExtraConnections) {
  const std::vector<EngineKind> engines = testing::TestEngines();
  EngineKind kind = EngineKind::kOdbcPostgres;
  if (std::find(engines.begin(), engines.end(), kind) == engines.end()) {
    kind = EngineKind::kOdbcSqlite;
    if (std::find(engines.begin(), engines.end(), kind) == engines.end()) {
      GTEST_SKIP() << "no ODBC data source configured";
    }
  }
  const testing::RandomInstallation installation = testing::MakeRandomInstallation(18);
  auto db = testing::TestDatabase::Create(kind);
  testing::LoadRandomInstallation(*db, installation);
  ASSERT_FALSE(HasFatalFailure());
  const auto executed = [&](const char* code, Mode mode) {
    Harness h(*db);
    Prepare(h, mode);
    for (const FileType* type : FileTypes()) {
      if (std::string(type->code) == code) (void)WriteFile(h.ctx, *type);
    }
    return h.ctx.db().Counts().executed;
  };
  for (const char* code : {"IDN", "SLD", "FTG", "20P"}) {
    const long long own = executed(code, Mode::kReference);
    const long long ahead = executed(code, Mode::kReferenceAhead);
    EXPECT_LT(ahead * 3, own) << code << ": " << ahead << " statements run ahead, " << own
                              << " on the session's connection alone";
  }
  // The download job's update files too: IDN's lookups, and 20P's of every
  // control area; its cursors stay on the session.
  const auto job = [&](Mode mode) {
    Harness h(*db);
    Prepare(h, mode);
    h.ctx.outputPath = h.out.path().string();
    EXPECT_EQ(Fill_SelAswDnl(h.ctx, installation.jobKey), Result::kDone);
    return h.ctx.db().Counts().executed;
  };
  const long long own = job(Mode::kReference);
  const long long ahead = job(Mode::kReferenceAhead);
  EXPECT_LT(ahead * 2, own) << "download job: " << ahead << " statements run ahead, " << own
                            << " on the session's connection alone";
}

// The lookup connections close with each file, unless a download job keeps
// them from one update file to the next; they close with it.
TEST(LookupsAheadTest, KeptFromFileToFileOnlyWhileKept) {
  auto db = testing::TestDatabase::Create(EngineKind::kSqlite);
  db->CreateTenantSchema("M001");
  Harness h(*db);
  Prepare(h, Mode::kReferenceAhead);
  const FileType* kst = nullptr;
  for (const FileType* type : FileTypes()) {
    if (std::string(type->code) == "KST") kst = type;
  }
  ASSERT_NE(kst, nullptr);
  ASSERT_NE(LookupAheadConnections(h.ctx), nullptr);
  h.Output("KST.imp");
  (void)WriteFile(h.ctx, *kst);
  EXPECT_EQ(h.ctx.lookupsAhead, nullptr);
  {
    const KeepLookupConnections keep(h.ctx);
    ASSERT_NE(LookupAheadConnections(h.ctx), nullptr);
    (void)WriteFile(h.ctx, *kst);
    EXPECT_NE(h.ctx.lookupsAhead, nullptr);
    (void)WriteFile(h.ctx, *kst);
    EXPECT_NE(h.ctx.lookupsAhead, nullptr);
  }
  EXPECT_EQ(h.ctx.lookupsAhead, nullptr);
  EXPECT_FALSE(h.ctx.lookupsAheadKept);
}

}  // namespace
}  // namespace sstkez
