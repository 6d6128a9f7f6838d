// Engine-neutral database status: the code operators know and, for engine
// errors, the engine's own text.
#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace sstkez::db {

inline constexpr long kOk = 0;
inline constexpr long kNoData = 1403;               // no (more) rows
inline constexpr long kNullNoIndicator = -1405;     // NULL into an output without indicator
inline constexpr long kFetchOutOfSequence = -1002;  // fetch on a cursor that is not open
inline constexpr long kTooManyRows = -2112;         // single-row query found several rows

// Errors the layer reports itself, in the numbering operators know.
inline constexpr long kSyntaxError = -900;
inline constexpr long kInvalidIdentifier = -904;  // unknown column
inline constexpr long kTableMissing = -942;       // unknown table or schema object
inline constexpr long kInvalidNumber = -1722;     // data conversion failed
inline constexpr long kLoginDenied = -1017;
inline constexpr long kConnectionLost = -3113;
inline constexpr long kNotConnected = -3114;
inline constexpr long kInvalidSchemaName = -1435;   // schema name refused or schema missing
inline constexpr long kCannotConnect = -12541;      // server not reachable
inline constexpr long kBadConnectSetting = -12162;  // service name missing, too long or unusable
inline constexpr long kEngineError = -20000;        // base of unmapped engine errors

// True for codes that are engine errors (every code but success, the end of
// the rows and the two that fetches may accept).
inline bool IsError(long code) {
  return code != kOk && code != kNoData && code != kNullNoIndicator && code != kFetchOutOfSequence;
}

// True for codes that say the connection itself is gone or unusable: lost,
// not connected, server not reachable. No statement on it can succeed.
inline bool IsConnectionLoss(long code) {
  return code == kConnectionLost || code == kNotConnected || code == kCannotConnect;
}

// The outcome of one database operation. The code is what the tool logs
// ("RC: %ld"); the message, when there is one, is the engine's own text,
// already free of the password and of line breaks.
class [[nodiscard]] Status {
 public:
  Status() = default;
  // Implicit: the codes are the vocabulary of every caller.
  Status(long code) : code_(code) {}  // NOLINT(google-explicit-constructor)
  Status(long code, std::string message) : code_(code), message_(std::move(message)) {}

  long code() const { return code_; }
  const std::string& message() const { return message_; }
  bool ok() const { return code_ == kOk; }
  bool IsError() const { return db::IsError(code_); }
  bool IsConnectionLoss() const { return db::IsConnectionLoss(code_); }

  // Statuses compare by code; the message only explains it.
  friend bool operator==(const Status& status, long code) { return status.code_ == code; }
  friend bool operator==(const Status& a, const Status& b) { return a.code_ == b.code_; }
  friend std::ostream& operator<<(std::ostream& os, const Status& status) {
    os << status.code_;
    if (!status.message_.empty()) os << " (" << status.message_ << ")";
    return os;
  }

 private:
  long code_ = kOk;
  std::string message_;
};

}  // namespace sstkez::db
