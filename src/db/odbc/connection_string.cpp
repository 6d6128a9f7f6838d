// ODBC connection strings: reading and writing their attributes, the two
// forms the tool connects with, and the character-set setting of Oracle's
// client.
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "db/odbc/odbc.h"

namespace sstkez::db {

namespace {

// Compares without regard to case, so a "uid" in the settings counts as "UID". The casts keep
// bytes above 127 from reaching toupper as negative values, which would be undefined.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Text of nothing but whitespace gives an empty string, since the second loop stops at begin.
std::string Trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

// Returns the attributes in the order written, with the keys' case kept and repeated keys left in;
// callers compare keys without regard to case.
std::vector<std::pair<std::string, std::string>> OdbcAttributes(std::string_view conn) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < conn.size()) {
    const std::size_t eq = conn.find('=', i);
    const std::size_t semi = conn.find(';', i);
    // The next "=" belongs to a later piece when a semicolon comes first: in "abc;UID=x" the scan
    // skips "abc" and resumes at "UID".
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A piece without "=": nothing a driver reads.
      i = semi == std::string_view::npos ? conn.size() : semi + 1;
      continue;
    }
    std::string key = Trimmed(conn.substr(i, eq - i));
    std::size_t j = eq + 1;
    while (j < conn.size() && conn[j] == ' ') ++j;
    std::string value;
    if (j < conn.size() && conn[j] == '{') {
      // Braced: up to the closing brace; "}}" stands for one "}".
      for (++j; j < conn.size(); ++j) {
        // A doubled brace adds one and reading goes on; a single one ends the value. "{a}}b}"
        // gives "a}b", and semicolons inside are plain text.
        if (conn[j] == '}') {
          if (j + 1 < conn.size() && conn[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += conn[j];
      }
      // Whatever stands between the closing brace and the next semicolon is dropped. Without a
      // closing brace the value runs to the end of the string.
      const std::size_t next = conn.find(';', j);
      i = next == std::string_view::npos ? conn.size() : next + 1;
    } else {
      const std::size_t next = conn.find(';', j);
      // Only the first "=" splits key from value, so "A=b=c" gives the value "b=c".
      value = Trimmed(conn.substr(j, (next == std::string_view::npos ? conn.size() : next) - j));
      i = next == std::string_view::npos ? conn.size() : next + 1;
    }
    if (!key.empty()) out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

// A key with an empty value counts as present, so a default is not appended over it.
bool OdbcHasAttribute(std::string_view conn, std::string_view key) {
  for (const auto& [k, v] : OdbcAttributes(conn)) {
    if (SameKey(k, key)) return true;
  }
  return false;
}

// Braces whatever OdbcAttributes would otherwise split or trim, so that it reads the same value
// back: "a;b}" becomes "{a;b}}}", an empty value "{}".
std::string OdbcValue(std::string_view value) {
  const bool plain = !value.empty() && value.find_first_of(";{}=") == std::string_view::npos &&
                     value.front() != ' ' && value.back() != ' ';
  if (plain) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// Does not look for the key in conn; a caller that must not repeat one asks OdbcHasAttribute
// first.
std::string AppendOdbcAttribute(std::string conn, std::string_view key, std::string_view value) {
  if (!conn.empty() && conn.back() != ';') conn += ';';
  return conn + std::string(key) + "=" + OdbcValue(value);
}

std::string OdbcConnectionString(const std::string& target, const std::string& user,
                                 const std::string& password) {
  // Either attribute in the target makes it win whole: user and password are then both ignored.
  if (OdbcHasAttribute(target, "UID") || OdbcHasAttribute(target, "PWD")) return target;
  std::string conn = target;
  if (!user.empty()) conn = AppendOdbcAttribute(conn, "UID", user);
  if (!password.empty()) conn = AppendOdbcAttribute(conn, "PWD", password);
  return conn;
}

std::string OracleConnectionString(const std::string& driver, const std::string& service,
                                   const std::string& user, const std::string& password) {
  // The setting may carry the braces already.
  std::string name = Trimmed(driver);
  // Braces already there come off first, or the closing one would be doubled below as part of the
  // name.
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') {
    name = name.substr(1, name.size() - 2);
  }
  std::string braced = "{";
  for (char c : name) {
    braced += c;
    if (c == '}') braced += '}';
  }
  braced += '}';
  std::string conn = "Driver=" + braced + ";DBQ=" + OdbcValue(service);
  // Unlike OdbcConnectionString, this writes both attributes even when empty, as "{}".
  conn = AppendOdbcAttribute(conn, "UID", user);
  return AppendOdbcAttribute(conn, "PWD", password);
}

std::string OracleUtf8NlsLang(const char* current) {
  // Language and territory stay as the installation has them; only the
  // character set is ours: the layer converts from UTF-8.
  std::string value = current != nullptr ? current : "";
  // "GERMAN_GERMANY.WE8MSWIN1252" becomes "GERMAN_GERMANY.AL32UTF8"; an unset or empty variable
  // gives ".AL32UTF8".
  const auto dot = value.find('.');
  if (dot != std::string::npos) value.erase(dot);
  return value + ".AL32UTF8";
}

}  // namespace sstkez::db
