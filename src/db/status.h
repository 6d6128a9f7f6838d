// Engine-neutral database status codes.
#pragma once

namespace sstkez::db {

using Status = long;

inline constexpr Status kOk = 0;
inline constexpr Status kNoData = 1403;               // no (more) rows
inline constexpr Status kNullNoIndicator = -1405;     // NULL into an output without indicator
inline constexpr Status kFetchOutOfSequence = -1002;  // fetch on a cursor that is not open
inline constexpr Status kTooManyRows = -2112;         // single-row query found several rows

// Errors the layer reports itself, in the numbering operators know.
inline constexpr Status kSyntaxError = -900;
inline constexpr Status kInvalidIdentifier = -904;  // unknown column
inline constexpr Status kTableMissing = -942;       // unknown table or schema object
inline constexpr Status kInvalidNumber = -1722;     // data conversion failed
inline constexpr Status kLoginDenied = -1017;
inline constexpr Status kConnectionLost = -3113;
inline constexpr Status kNotConnected = -3114;
inline constexpr Status kInvalidSchemaName = -1435;   // schema name refused or schema missing
inline constexpr Status kCannotConnect = -12541;      // server not reachable
inline constexpr Status kBadConnectSetting = -12162;  // service name missing, too long or unusable
inline constexpr Status kEngineError = -20000;        // base of unmapped engine errors

// True for statuses that are engine errors (every negative status but the two
// that fetches may accept).
inline bool IsError(Status status) {
  return status != kOk && status != kNoData && status != kNullNoIndicator &&
         status != kFetchOutOfSequence;
}

}  // namespace sstkez::db
