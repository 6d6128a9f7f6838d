// Seeded random installations for the tests that hold the writers' fast
// paths to the one-by-one statements. Small (tens to a few hundred rows per
// table) and built to meet what a fast path can get wrong: readers of one
// terminal in several control areas with their own classes, names at and
// over their field's capacity, reader and day numbers out of range,
// characters outside Windows-1252, tenants with colliding person, badge and
// cost-centre numbers, NULL in every nullable column, numbers at and over
// their field's capacity, dates at the edges of every window in both text
// forms and with a time of day, calendar days twice, classes without
// entries, time zones without hours and several latest rows per key.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_db.h"

namespace sstkez::testing {

struct RandomInstallation {
  std::uint32_t seed = 0;
  // The tenant schemas with tables; the last one is outside the tenant loop
  // (MNDKON not 0) but named by rows of the download job.
  std::vector<std::string> schemas;
  // The key of a download job of several badges (fourteen characters, upper
  // case, as the run control passes it).
  std::string jobKey;
  // The statements that fill it, per schema, in the order they run. Dates
  // are placeholders of ExpandDates or literal dates of the host's clock:
  // the same seed gives the same rows on every engine on the same day.
  std::vector<std::pair<std::string, std::string>> scripts;
};

// The installation of `seed`. Its numbers come from std::mt19937 taken
// modulo the range, so that every standard library gives the same rows.
RandomInstallation MakeRandomInstallation(std::uint32_t seed);

// Creates the tenant schemas of `installation` in `db` (as
// TestDatabase::Create made it) and runs its scripts. Fails the test on an
// error.
void LoadRandomInstallation(TestDatabase& db, const RandomInstallation& installation);

}  // namespace sstkez::testing
