#include "support/random_installation.h"

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <random>

#include "base/text.h"

namespace sstkez::testing {
namespace {

// Numbers from std::mt19937, whose output the standard fixes, taken modulo
// the range: the standard libraries' distributions differ.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}

  // A number in [0, n).
  int Below(int n) {
    return static_cast<int>(static_cast<std::uint32_t>(engine_()) % static_cast<std::uint32_t>(n));
  }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Percent(int percent) { return Below(100) < percent; }
  bool Permille(int permille) { return Below(1000) < permille; }
  template <class T>
  T Pick(std::initializer_list<T> values) {
    return values.begin()[Below(static_cast<int>(values.size()))];
  }
  std::string Pick(std::initializer_list<const char*> values) {
    return values.begin()[Below(static_cast<int>(values.size()))];
  }

 private:
  std::mt19937 engine_;
};

const std::string kNull = "NULL";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Characters, not bytes, of UTF-8 text.
std::size_t Characters(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Rows of one table, inserted by one statement.
class Table {
 public:
  Table(std::string name, std::string columns)
      : name_(std::move(name)), columns_(std::move(columns)) {}

  void Add(const std::vector<std::string>& values) {
    std::string row = "(";
    for (std::size_t i = 0; i < values.size(); ++i) row += (i > 0 ? ", " : "") + values[i];
    rows_.push_back(row + ")");
  }

  std::string Sql() const {
    if (rows_.empty()) return "";
    std::string sql = "INSERT INTO " + name_ + " (" + columns_ + ") VALUES\n  ";
    for (std::size_t i = 0; i < rows_.size(); ++i) sql += (i > 0 ? ",\n  " : "") + rows_[i];
    return sql + ";\n";
  }

 private:
  std::string name_, columns_;
  std::vector<std::string> rows_;
};

// The first day of the month `monthsBack` months back, `days` days later, as
// 'YYYY-MM-DD' of the host's local clock.
std::string MonthStartDay(int monthsBack, int days) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_mday = 1 + days;
  t.tm_mon -= monthsBack;
  t.tm_hour = 12;  // safe against DST shifts
  std::mktime(&t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

struct Tenant {
  std::string licence, number, schema;
  std::vector<std::string> persons;
  std::vector<std::string> badges;
  // Persons from this one on are many and plain: their rows plant no
  // failure, so that the lookups of more than one batch run to the end.
  std::size_t plainFrom = static_cast<std::size_t>(-1);
};

class Builder {
 public:
  explicit Builder(std::uint32_t seed) : seed_(seed), r_(seed) {}

  RandomInstallation Build();

 private:
  // A value, or NULL with `percent` percent.
  std::string Maybe(const std::string& value, int percent = 5) {
    return r_.Percent(percent) ? kNull : value;
  }

  // A time of day for a stored date: none or midnight (SQLite's two text
  // forms of one day), or the first or last second of the day. No other
  // time: a run compares with the clock at the moment of each statement.
  std::string Time() {
    const int n = r_.Below(100);
    if (n < 60) return "";
    if (n < 85) return " 00:00:00";
    if (n < 92) return " 00:00:01";
    return " 23:59:59";
  }
  // A date `days` from today in one of its text forms.
  std::string Day(int days) { return Format("{TODAY%+d%s}", days, Time().c_str()); }
  // A date the month start 15 months back lies `days` from.
  std::string EdgeDay(int days) { return Quote(MonthStartDay(15, days) + Time()); }

  // A character that a path may get wrong: one Windows-1252 lacks, one it
  // has in two or three UTF-8 bytes, a quote, a backslash, "?", a control
  // character or a blank.
  std::string Odd() {
    return r_.Pick({"\u03a9", "\u00e9", "\u20ac", "'", "\"", "\\", "?", "\t", " "});
  }

  // `base`, now and then with an odd character, or filled with "x" to its
  // field's `capacity`, one more, or the column's `limit`.
  std::string Text(std::string base, std::size_t capacity, std::size_t limit) {
    if (r_.Percent(8)) base += Odd();
    const int n = r_.Below(100);
    std::size_t length = Characters(base);
    if (n < 6) length = capacity;
    if (n >= 6 && n < 12) length = capacity + 1;
    if (n >= 12 && n < 15) length = limit;
    length = std::min(length, limit);
    while (Characters(base) > length) base.pop_back();
    if (Characters(base) < length) base += std::string(length - Characters(base), 'x');
    return Quote(base);
  }
  std::string MaybeText(const std::string& base, std::size_t capacity, std::size_t limit) {
    return Maybe(Text(base, capacity, limit));
  }

  std::string Status() { return r_.Percent(85) ? kNull : r_.Pick({"0", "4", "8", "2"}); }

  // A balance value: halfway between two hundredths in decimal, a whole
  // number, a small fraction, a large value, or NULL.
  std::string Amount() {
    const int n = r_.Below(100);
    if (n < 5) return kNull;
    if (n < 40) {
      return r_.Pick({"-482.825", "0.125", "2.675", "1.005", "-0.005", "0.015", "-2.5", "19.005"});
    }
    if (n < 60) return Format("%d.%03d5", r_.Between(-999, 999), r_.Below(1000) / 10 * 10);
    if (n < 80) return std::to_string(r_.Between(-40, 40));
    if (n < 95) return Format("%d.%d", r_.Between(-50, 50), r_.Below(10));
    return r_.Pick({"1234567.5", "-999999.995", "0.0049999", "0.3"});
  }

  void System();
  void Access();
  void Badges(Tenant& tenant, std::size_t index);
  void Job();
  std::string TenantScript(const Tenant& tenant);

  std::uint32_t seed_;
  Random r_;
  std::vector<Tenant> tenants_;
  std::vector<std::string> classes_;
  std::vector<std::string> areas_;
  std::string jobKey_;

  Table liz_{"QVS110LIZ", "LIZPRD, LIZVER"};
  Table mnd_{"QVS112MND", "MNDLIZ, MNDNUM, MNDNA1, MNDSTA, MNDDAT, MNDERF, MNDSCH, MNDSTO, MNDKON"};
  Table asw_{"QVS301ASW",
             "ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWPIN, ASWGRP, ASWLIZ, ASWMND, ASWATP, "
             "ASWAAN, ASWSTA, ASWDAT, ASWERF"};
  Table awv_{"QVS113AWV", "AWVNUM, AWVSTO, AWVCOD"};
  Table bkl_{"QVS301BKL", "BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI"};
  Table dnl_{"QVSASWDNL",
             "DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLKZE, DNLKZU, DNLKMP, DNLBKL, DNLSTA, "
             "DNLERF"};
  Table zls_{"QVS401ZLS", "ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA"};
  Table zko_{"QVS402ZKO", "ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA"};
  Table zbr_{"QVS404ZBR", "ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA"};
  Table zuz_{"QVS402ZUZ", "ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA"};
  Table kal_{"QVS133KAL", "KALNUM, KALDTM, KALTTP"};
  Table bak_{"QVS133BAK", "BAKDTM, BAKWTG"};
  Table trm_{"QVS1140TRM", "TRMNAM, TRMSPR"};
};

RandomInstallation Builder::Build() {
  jobKey_ = Format("DIFF%010u", seed_);
  System();
  Access();
  for (std::size_t i = 0; i < tenants_.size(); ++i) Badges(tenants_[i], i);
  Job();
  RandomInstallation installation;
  installation.seed = seed_;
  installation.jobKey = jobKey_;
  std::string system;
  for (const Table* table : {&liz_, &mnd_, &asw_, &awv_, &bkl_, &dnl_, &zls_, &zko_, &zbr_, &zuz_,
                             &kal_, &bak_, &trm_}) {
    system += table->Sql();
  }
  installation.scripts.emplace_back("QVSYSTEM", system);
  for (std::size_t i = 0; i < tenants_.size(); ++i) {
    installation.schemas.push_back(tenants_[i].schema);
    installation.scripts.emplace_back(tenants_[i].schema, TenantScript(tenants_[i]));
  }
  return installation;
}

// The product version (all three cost-centre lookups of the badge file occur
// among three consecutive seeds) and the tenants: two in the tenant loop,
// one outside it (MNDKON not 0) and one without a schema.
void Builder::System() {
  switch (seed_ % 3) {
    case 0:  // no cost centre in the badge file
      if (r_.Percent(50)) liz_.Add({Quote("5821-004"), Quote(r_.Pick({"05.30", "5.0", "04.90"}))});
      if (r_.Percent(30)) liz_.Add({Quote("5821-004-X"), kNull});
      break;
    case 1:  // the cost centre
      liz_.Add({Quote("5821-004"), Quote(r_.Pick({"05.40", "05.50", "05.80", "5.7"}))});
      if (r_.Percent(50)) liz_.Add({Quote("5821-004A"), Quote("05.10")});
      break;
    default:  // the cost centre and the calendar
      liz_.Add({Quote("5821-004"), Quote(r_.Pick({"05.90", "06.00", "6.10", "07.20"}))});
      break;
  }
  liz_.Add({Quote("5821-003"), Quote("09.90")});
  tenants_ = {
      {"L1", "1", "M001", {}, {}}, {"L2", "2", "M002", {}, {}}, {"L3", "3", "M003", {}, {}}};
  for (std::size_t i = 0; i < tenants_.size(); ++i) {
    const Tenant& t = tenants_[i];
    const std::string site = r_.Percent(10) ? "60714" : r_.Pick({"1000", "2000", "123456789"});
    const std::string kon = i < 2 ? "0" : r_.Pick({"1", "NULL"});
    mnd_.Add({Quote(t.licence), Quote(t.number), MaybeText("Mandant " + t.number, 50, 80),
              Maybe(Quote(r_.Pick({"0", "1", "123456"}))), Maybe(Day(-r_.Between(0, 400))),
              MaybeText("admin", 50, 80), Quote(t.schema), Quote(site), kon});
  }
  mnd_.Add({Quote("L4"), Quote("4"), kNull, kNull, kNull, kNull, kNull, kNull, "0"});
}

// Control areas, classes, time zones, calendars, weekday rows, terminals and
// readers. Always a reader with rows in two control areas, each with its own
// calendar and governing class.
void Builder::Access() {
  const int calendars = r_.Between(1, 3);
  const int areaCount = r_.Between(3, 6);
  for (int i = 1; i <= areaCount; ++i) areas_.push_back(Format("A%d", i));
  if (r_.Percent(15)) areas_.push_back("AREA-LONG1");
  const int classCount = r_.Between(4, 8);
  for (int i = 1; i <= classCount; ++i) classes_.push_back(Format("K%d", i));
  if (r_.Percent(20)) classes_.push_back("KLASSE7");
  std::vector<std::string> zones;
  const int zoneCount = r_.Between(4, 10);
  for (int i = 1; i <= zoneCount; ++i) zones.push_back(Format("Z%d", i));
  if (r_.Percent(30)) zones.push_back("ZONE-0007");
  if (r_.Percent(20)) zones.push_back("Z" + std::string(29, 'z'));
  if (r_.Percent(15)) zones.push_back("Z\u03a9");
  const auto someClass = [&] {
    // A class without entries now and then.
    return r_.Percent(8)
               ? std::string("K99")
               : classes_[static_cast<std::size_t>(r_.Below(static_cast<int>(classes_.size())))];
  };
  const auto someArea = [&] {
    return areas_[static_cast<std::size_t>(r_.Below(static_cast<int>(areas_.size())))];
  };

  for (std::size_t i = 0; i < areas_.size(); ++i) {
    std::string calendar = std::to_string(r_.Between(1, calendars));
    if (r_.Percent(5)) calendar = r_.Pick({"9", "NULL"});
    std::string governing = r_.Percent(10) ? kNull : Quote(someClass());
    std::string status = Status();
    if (i < 2) {  // A1 and A2: the reader in two areas
      calendar = std::to_string(i == 0 ? 1 : std::min(2, calendars));
      governing = Quote(classes_[i]);
      status = kNull;
    }
    zko_.Add({Quote(areas_[i]), calendar, governing, status});
    if (r_.Percent(4)) zko_.Add({Quote(areas_[i]), "1", Quote(someClass()), kNull});
  }

  for (const std::string& zone : zones) {
    const int hours = r_.Pick({0, 1, 1, 1, 2, 3});
    for (int k = 0; k < hours; ++k) {
      const int from = r_.Between(0, 1440);
      zuz_.Add({Quote(zone), Maybe(std::to_string(from), 8),
                Maybe(std::to_string(r_.Between(from, 1440)), 5), Status()});
    }
  }
  const auto someZone = [&] {
    return r_.Percent(5)
               ? std::string("ZX")
               : zones[static_cast<std::size_t>(r_.Below(static_cast<int>(zones.size())))];
  };
  // The two classes of the reader in two areas have entries of day types 1
  // and 2 with hours.
  zuz_.Add({Quote("Z1"), "450", "720", kNull});
  zuz_.Add({Quote("Z2"), "780", "1440", kNull});
  zbr_.Add({Quote(classes_[0]), Quote("A1"), Quote("Z1"), "1", "1", kNull});
  zbr_.Add({Quote(classes_[1]), Quote("A2"), Quote("Z2"), "2", "0", kNull});
  for (const std::string& cls : classes_) {
    const int entries = r_.Between(0, 6);
    for (int k = 0; k < entries; ++k) {
      zbr_.Add({Quote(cls), Quote(someArea()), Quote(someZone()),
                Maybe(std::to_string(r_.Between(0, 3))), Maybe(r_.Pick({"0", "1", "7"}), 15),
                Status()});
    }
  }

  // Calendar days around the seven-day window, now and then twice.
  for (int c = 1; c <= calendars; ++c) {
    for (int day = -2; day <= 8; ++day) {
      const int n = r_.Below(100);
      if (n < 7) continue;
      kal_.Add({std::to_string(c), Day(day), Maybe(std::to_string(r_.Between(0, 3)), 4)});
      if (n >= 92) kal_.Add({std::to_string(c), Day(day), std::to_string(r_.Between(0, 3))});
    }
  }
  // Weekday rows for every day the files look at (absences included), now
  // and then twice, missing, out of range or NULL.
  const auto weekday = [&](int day) {
    if (r_.Percent(4)) return std::string(r_.Pick({"0", "8", "9", "10"}));
    // A day number of two characters is bound cut to one, "-" for -1, which
    // PostgreSQL refuses as a number: rarely.
    if (r_.Permille(5)) return std::string(r_.Pick({"NULL", "-1", "123"}));
    return std::to_string((day % 7 + 7) % 7 + 1);
  };
  for (int day = -50; day <= 10; ++day) {
    if (r_.Percent(3)) continue;
    bak_.Add({Day(day), weekday(day)});
    if (r_.Percent(3)) bak_.Add({Day(day), weekday(day + 3)});
  }
  for (int day = -2; day <= 2; ++day) bak_.Add({EdgeDay(day), weekday(day)});

  // Terminals and their readers.
  std::vector<std::string> terminals;
  const int terminalCount = r_.Between(3, 6);
  for (int i = 1; i <= terminalCount; ++i) terminals.push_back(Format("T%d", i));
  if (r_.Percent(40)) terminals.push_back("TE" + std::string(253, 'e'));
  if (r_.Percent(30)) terminals.push_back("TL" + std::string(r_.Between(254, 298), 'l'));
  if (r_.Percent(30)) terminals.push_back("T\u03a9");
  if (r_.Percent(15)) terminals.push_back("T?");
  if (r_.Percent(15)) terminals.push_back("T1 ");
  if (r_.Percent(20)) terminals.push_back("T'Q");
  zls_.Add({Quote("T1"), "7", Quote("A1"), kNull, kNull});
  zls_.Add({Quote("T1"), "7", Quote("A2"), kNull, kNull});
  for (const std::string& terminal : terminals) {
    const int readers = r_.Between(1, 3);
    for (int k = 0; k < readers; ++k) {
      // A NULL reader number is bound as an empty text, which PostgreSQL
      // refuses as a number, as it refuses one of more than two digits:
      // rarely.
      std::string reader =
          r_.Percent(92) ? std::to_string(r_.Between(1, 12)) : r_.Pick({"0", "99", "10", "12"});
      if (r_.Permille(15)) reader = r_.Pick({"NULL", "100", "-1"});
      const int placements = r_.Pick({1, 1, 1, 2, 2, 3});
      for (int p = 0; p < placements; ++p) {
        const std::string tfr = r_.Percent(60) ? kNull : Quote(someClass());
        zls_.Add({Quote(terminal), reader, Quote(someArea()), tfr, Status()});
      }
    }
    if (r_.Percent(85)) trm_.Add({Quote(terminal), Maybe(std::to_string(r_.Between(0, 3)), 10)});
    if (r_.Percent(5)) trm_.Add({Quote(terminal), std::to_string(r_.Between(0, 3))});
  }
}

// Badges of a tenant (numbers collide with the other tenants'), their
// management rows and authorisation classes. The first badge of the first
// tenant is valid and holds the first class, which reaches A1.
void Builder::Badges(Tenant& tenant, std::size_t index) {
  const int persons = r_.Between(6, 18);
  for (int i = 1; i <= persons; ++i) tenant.persons.push_back(Format("P%d", i));
  for (const char* odd :
       {"P\"1", "P\\1", "P\u03a9", "P?1", "P'1", "P1234567", "P12345678", " P1"}) {
    if (r_.Percent(25)) tenant.persons.push_back(odd);
  }
  const auto somePerson = [&] {
    return tenant
        .persons[static_cast<std::size_t>(r_.Below(static_cast<int>(tenant.persons.size())))];
  };
  const int badges = r_.Between(6, 18);
  for (int i = 1; i <= badges; ++i) tenant.badges.push_back(Format("B%d", i));
  // Now and then the second tenant has more badges than one batch of
  // lookups takes.
  const int many = index == 1 && r_.Percent(12) ? r_.Between(505, 620) : 0;
  tenant.plainFrom = tenant.persons.size();
  for (int i = 0; i < many; ++i) {
    // Valid badges; every seventh person has two.
    if (i % 7 != 6) tenant.persons.push_back(Format("Q%04d", i));
    asw_.Add({Quote(Format("BQ%04d", i)), Quote(tenant.persons.back()), Day(-10), kNull, kNull,
              kNull, kNull, Quote(tenant.licence), Quote(tenant.number), kNull, kNull, kNull, kNull,
              kNull});
    awv_.Add({Quote(Format("BQ%04d", i)), Quote("S1000"), kNull});
  }
  if (r_.Percent(20)) tenant.badges.push_back("B" + std::string(49, 'b'));
  if (r_.Percent(20)) tenant.badges.push_back("B" + std::string(r_.Between(50, 59), 'c'));
  if (r_.Percent(20)) tenant.badges.push_back("B\u03a9");
  if (r_.Percent(15)) tenant.badges.push_back("B'1");
  for (std::size_t i = 0; i < tenant.badges.size(); ++i) {
    const std::string& badge = tenant.badges[i];
    const bool anchor = index == 0 && i == 0;
    std::string pnr = Quote(somePerson());
    std::string from = r_.Percent(4) ? kNull : Day(r_.Pick({-30, -1, 0, 1}));
    std::string until = r_.Percent(50) ? kNull : Day(r_.Pick({-1, 0, 1, 30}));
    std::string owner =
        r_.Percent(4) ? Quote(tenants_[(index + 1) % 3].number) : Quote(tenant.number);
    if (anchor) pnr = Quote(tenant.persons[0]), from = Day(-30), until = kNull, owner = Quote("1");
    asw_.Add({Quote(badge), pnr, from, until, MaybeText("K1", 5, 10), MaybeText("4711", 32, 40),
              MaybeText("G1", 5, 10), Maybe(Quote(tenant.licence)), owner, MaybeText("01", 2, 5),
              MaybeText("Haupt", 50, 60), MaybeText("0", 5, 10), Maybe(Day(-r_.Between(0, 30))),
              MaybeText("admin", 50, 60)});
    if (r_.Percent(95) || anchor) {
      awv_.Add({Quote(badge), MaybeText("S1000", 8, 10), MaybeText("C1", 5, 10)});
    }
    if (r_.Percent(8)) awv_.Add({Quote(badge), Quote("S2000"), kNull});
    int classes = r_.Between(0, 3);
    if (anchor) {
      bkl_.Add({Quote(badge), Quote(classes_[0]), Quote(tenant.licence), Quote(tenant.number),
                Quote("J"), Day(-5), kNull});
    }
    while (classes-- > 0) {
      const std::string cls =
          r_.Percent(8)
              ? std::string("K99")
              : classes_[static_cast<std::size_t>(r_.Below(static_cast<int>(classes_.size())))];
      bkl_.Add({r_.Percent(3) ? kNull : Quote(badge), Maybe(Quote(cls), 3),
                Maybe(Quote(tenant.licence)), Maybe(Quote(tenant.number)),
                Maybe(Quote(r_.Pick({"J", "N", "JA"})), 10),
                r_.Percent(3) ? kNull : Day(r_.Pick({-5, 0, 1})),
                r_.Percent(60) ? kNull : Day(r_.Pick({-1, 0, 5}))});
    }
  }
}

// A download job of several badges over the tenants, in an order of its own,
// with a row without badge, a badge of an unknown tenant and a badge twice;
// and a row of another job.
void Builder::Job() {
  const int rows = r_.Between(4, 7);
  std::vector<int> order;
  for (int i = 0; i < rows; ++i) order.push_back(i);
  for (int i = rows - 1; i > 0; --i)
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(r_.Below(i + 1))]);
  for (int i = 0; i < rows; ++i) {
    std::size_t t = static_cast<std::size_t>(r_.Pick({0, 0, 0, 1, 1, 2}));
    std::string number = Quote(tenants_[t].number), licence = Quote(tenants_[t].licence);
    const std::vector<std::string>& badges = tenants_[t].badges;
    std::string badge =
        Quote(badges[static_cast<std::size_t>(r_.Below(static_cast<int>(badges.size())))]);
    const int n = r_.Below(100);
    if (i == 0) {
      number = Quote("1"), licence = Quote("L1"), badge = Quote(tenants_[0].badges[0]);
    } else if (n < 6) {
      badge = r_.Pick({"''", "NULL"});
    } else if (n < 10) {
      number = Quote("9"), licence = Quote("L9");
    } else if (n < 14) {
      badge = Quote("NOBADGE");
    }
    dnl_.Add({Quote(jobKey_), std::to_string(10 * (order[static_cast<std::size_t>(i)] + 1)), number,
              licence, badge, Maybe(std::to_string(r_.Between(0, 3))), Maybe(Quote("U")),
              Maybe(Quote("K")), MaybeText("K1", 5, 10), Maybe("0"), MaybeText("admin", 49, 60)});
  }
  dnl_.Add({Quote("OTHERJOB000001"), "1", Quote("1"), Quote("L1"), Quote(tenants_[0].badges[0]),
            "0", kNull, kNull, kNull, "0", kNull});
}

std::string Builder::TenantScript(const Tenant& tenant) {
  Table pnr("QVS300PNR", "PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL");
  Table bsv("QVS310BSV", "BSVPNR, BSVMAP, BSVGVO, BSVGBI");
  Table pst("PERSONALSTAMM", "PSTPNRNUM, PSTZUOKST, PSTBSVKAL");
  Table kst("O1003KSTSTELLE", "KSTNUM, KSTTXT, KSTERF, KSTAPZ, KSTSTA");
  Table ka2("QVS133KA2", "KA2NUM, KA2DTM, KA2TTP");
  Table tt2("QVS132TT2", "TT2NUM, TT2TXT, TT2KRT, TT2FTG");
  Table di2("QVS122DI2", "DI2KEY, DI2FNA, DI2SPR, DI2TXT");
  Table fcd("QVS131FCD", "FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP");
  Table bvf("QVS382BVF", "BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1");
  Table zuo("QVS311ZUO", "ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI");
  Table ztg("QVS329ZTG", "ZTGPNR, ZTGVON, ZTGAZT");
  Table azv("QVS140AZV", "AZVNUM, AZVGVO, AZVGBI, AZVSOL");
  std::string tgbColumns = "TGBPNR, TGBDTM, TGBZTR";
  for (int n = 1; n <= 7; ++n) tgbColumns += Format(", TGBSA%d, TGBVT%d", n, n);
  Table tgb("QVS320TGB", tgbColumns);
  Table tag("QVS327TAG", "TAGPNR, TAGTAG, TAGAKP");
  Table urv("QVS332URV", "URVPNR, URVJHR, URVVJR, URVGUR, URVVTG");
  Table utg("QVS332UTG", "UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG");
  Table sfz("QVS332SFZ", "SFZPNR, SFZDTM, SFZANS, SFZGEN, SFZRST, SFZVPL, SFZANT");
  Table sfv("QVS332SFV", "SFVPNR, SFVJHR, SFVVTG");

  // Cost centres, day types and their translations, function codes and
  // working-time models, numbered alike in every tenant.
  const int centres = r_.Between(3, 10);
  for (int i = 1; i <= centres; ++i) {
    std::string number = Text(Format("K%d00", i), 30, 40);
    if (r_.Permille(5)) number = kNull;  // no indicator: the file fails there
    kst.Add({number, MaybeText(r_.Percent(10) ? "Kasse \t " : "Kasse", 30, 40),
             MaybeText("erf", 50, 60), Maybe(r_.Pick({"0", "12", "9999999", "12345678", "-5"}), 10),
             Status()});
  }
  std::vector<int> dayTypes = {0, 1, 2, 3, 7};
  if (r_.Percent(20)) dayTypes.push_back(1234);
  for (int type : dayTypes) {
    tt2.Add({std::to_string(type), MaybeText("Feiertag", 20, 40), Maybe(Quote("F")),
             r_.Percent(60) ? "1" : r_.Pick({"0", "NULL"})});
    for (int language = 0; language <= 3; ++language) {
      if (r_.Percent(50)) continue;
      const std::string key = Cut(std::to_string(type), 3) + "#";
      di2.Add({Quote(key), Quote(r_.Percent(95) ? "TT2TXT" : "TT2KRT"), std::to_string(language),
               r_.Percent(10) ? Quote("") : MaybeText(Format("Holiday %d", language), 20, 200)});
      if (r_.Percent(8))
        di2.Add({Quote(key), Quote("TT2TXT"), std::to_string(language), "'Zweit'"});
    }
  }
  const std::vector<std::string> years = {"'{YEAR-2}-12-31", "'{YEAR-1}-01-01", "'{YEAR-1}-12-24",
                                          "'{YEAR}-01-01"};
  const int holidays = r_.Between(3, 10);
  for (int i = 0; i < holidays; ++i) {
    const std::string date = r_.Percent(40)
                                 ? years[static_cast<std::size_t>(r_.Below(4))] + Time() + "'"
                                 : Day(r_.Between(-60, 200));
    const std::string calendar = r_.Percent(4) ? "1234" : std::to_string(r_.Between(1, 3));
    ka2.Add(
        {calendar, date,
         Maybe(std::to_string(
                   dayTypes[static_cast<std::size_t>(r_.Below(static_cast<int>(dayTypes.size())))]),
               4)});
    if (r_.Percent(10)) ka2.Add({calendar, date, "7"});
  }
  std::vector<int> codes;
  const int codeCount = r_.Between(3, 8);
  for (int i = 1; i <= codeCount; ++i) {
    const int number = r_.Percent(3) ? 1234 : i;
    codes.push_back(number);
    fcd.Add({std::to_string(number), Maybe(Quote(r_.Pick({"U", "K", "UR", " ", ""}))),
             MaybeText("Urlaub", 33, 60), MaybeText("A", 5, 5),
             Maybe(Quote(r_.Pick({"", "X", "12345"}))),
             r_.Percent(70) ? "1" : r_.Pick({"0", "NULL"})});
  }
  for (int model = 1; model <= 3; ++model) {
    azv.Add({std::to_string(model), Maybe(Day(-r_.Between(0, 600))),
             r_.Percent(80) ? kNull : Day(-r_.Between(0, 30)),
             Maybe(r_.Pick({"480", "480", "0", "-1"}))});
  }

  // Persons, their lookups, absences, day records and balances.
  for (std::size_t i = 0; i < tenant.persons.size(); ++i) {
    const std::string p = Quote(tenant.persons[i]);
    const int rare = i < tenant.plainFrom ? 3 : 0;  // per mille, for a planted failure
    pnr.Add({p, MaybeText("Anna Berger", 50, 80), MaybeText("D", 5, 10), MaybeText("01", 2, 5),
             MaybeText("Frau", 10, 20)});
    if (r_.Percent(4)) pnr.Add({p, Quote("Zweite Zeile"), kNull, kNull, kNull});
    for (int k = r_.Pick({0, 1, 1, 2}); k > 0; --k) {
      bsv.Add({p, Maybe(r_.Pick({"0", "1", "5", "9", "-1", "10"})),
               r_.Percent(3) ? kNull : Day(r_.Pick({-10, 0, 1})),
               r_.Percent(60) ? kNull : Day(r_.Pick({-1, 0, 3}))});
    }
    // A second row fails the single-row lookup, and so the file: rarely.
    for (int k = r_.Percent(25) ? 0 : r_.Permille(rare) ? 2 : 1; k > 0; --k) {
      pst.Add({p, MaybeText(Format("K%d00", r_.Between(1, centres)), 30, 50),
               Maybe(r_.Pick({"'1'", "'K12'", "'1234'", "'Kalender'"}))});
    }
    for (int k = r_.Pick({0, 1, 1, 2}); k > 0; --k) {
      zuo.Add({p, MaybeText("Abt", 30, 40), r_.Percent(3) ? kNull : Day(-r_.Between(0, 500)),
               r_.Percent(80) ? kNull : Day(-r_.Between(0, 40))});
    }
    for (int k = r_.Between(0, 4); k > 0; --k) {
      // Now and then an absence that ends at the month start 15 months back.
      const bool edge = r_.Percent(15);
      const int from = edge ? -r_.Between(1, 3) : r_.Between(-45, 5);
      const int until = edge ? r_.Between(-1, 1) : from + r_.Between(0, 5);
      const std::string von = edge ? EdgeDay(from) : Day(from);
      const std::string bis = edge ? EdgeDay(until) : Day(until);
      bvf.Add({p, Maybe(r_.Pick({"2", "3", "5", "7", "9", "10", "8", "11", "13", "14", "16", "1"})),
               Maybe(von, 2), Maybe(bis, 2),
               Maybe(std::to_string(r_.Percent(5) ? 99
                                                  : codes[static_cast<std::size_t>(
                                                        r_.Below(static_cast<int>(codes.size())))]),
                     3),
               MaybeText("K100", 50, 50),
               Maybe(Format("'2024-03-07 %02d:%02d:00'", r_.Between(0, 23), r_.Between(0, 59)))});
      // Day records on some of the absence's days.
      for (int day = from; day <= until; ++day) {
        if (r_.Percent(60)) {
          ztg.Add({p, edge ? EdgeDay(day) : Day(day), Maybe(std::to_string(r_.Between(1, 4)), 3)});
        }
      }
    }
    for (int k = r_.Between(0, 4); k > 0; --k) {
      std::vector<std::string> row = {p, Day(-r_.Between(0, 4)),
                                      Maybe(r_.Percent(80) ? "1" : "0", 5)};
      for (int n = 0; n < 14; ++n) {
        // A sum beyond 32 bits fails the file: rarely.
        row.push_back(r_.Permille(n == 0 ? rare : 0)
                          ? "2147483647"
                          : Maybe(std::to_string(r_.Between(-600, 600)), 3));
      }
      tgb.Add(row);
    }
    for (int k = r_.Between(0, 3); k > 0; --k) {
      tag.Add({p, Day(-r_.Between(0, 3)),
               Maybe(r_.Percent(90) ? std::to_string(r_.Between(-9999, 99999))
                                    : r_.Pick({"123456", "-12345"}))});
    }
    for (int k = r_.Pick({0, 1, 1, 2}); k > 0; --k) {
      urv.Add({p, Maybe(r_.Pick({"'{YEAR}'", "'{YEAR}'", "'{YEAR-1}'"}), 3), Amount(), Amount(),
               Amount()});
    }
    for (int k = r_.Between(0, 3); k > 0; --k) {
      utg.Add({p, Day(r_.Between(-3, 1)), Amount(), Amount(), Amount()});
    }
    for (int k = r_.Pick({0, 1, 1, 2}); k > 0; --k) {
      sfz.Add({p, Day(r_.Between(-2, 0)), Amount(), Amount(), Amount(), Amount(), Amount()});
    }
    for (int k = r_.Pick({0, 1, 2}); k > 0; --k) {
      sfv.Add({p, Maybe(r_.Pick({"'{YEAR}'", "'{YEAR-1}'"}), 3), Amount()});
    }
  }
  std::string script;
  for (const Table* table : {&pnr, &bsv, &pst, &kst, &ka2, &tt2, &di2, &fcd, &bvf, &zuo, &ztg, &azv,
                             &tgb, &tag, &urv, &utg, &sfz, &sfv}) {
    script += table->Sql();
  }
  return script;
}

}  // namespace

RandomInstallation MakeRandomInstallation(std::uint32_t seed) { return Builder(seed).Build(); }

void LoadRandomInstallation(TestDatabase& db, const RandomInstallation& installation) {
  for (const std::string& schema : installation.schemas) db.CreateTenantSchema(schema);
  for (const auto& [schema, sql] : installation.scripts) {
    db.Exec(schema, sql);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace sstkez::testing
