// The five balance queries of one person: holiday carry-over, holiday days,
// shift free time, day balances and traffic-light account.
#pragma once

#include <string>

#include "db/client.h"
#include "export/context.h"
#include "export/row_lookups.h"
#include "files/balance/saldo_record.h"

namespace sstkez {

// The statement texts for the tenant schema `schema` (a plain identifier).
// The personnel number is bound as :b0 (and :b1 where the statement needs it
// twice).
std::string UrlaubsvortraegeSql(const db::Dialect& dialect, const std::string& schema);
std::string UrlaubstageSql(const db::Dialect& dialect, const std::string& schema);
std::string SchichtfreizeitTagSql(const db::Dialect& dialect, const std::string& schema);
std::string SchichtfreizeitJahrSql(const db::Dialect& dialect, const std::string& schema);
std::string SaldenwerteSql(const db::Dialect& dialect, const std::string& schema);
std::string AmpelkontoSql(const db::Dialect& dialect, const std::string& schema);

// The same statements for a batch of persons (see export/batch_lookup.h):
// the personnel number first, then the columns above.
std::string UrlaubsvortraegeBatchSql(const db::Dialect& dialect, const std::string& schema);
std::string UrlaubstageBatchSql(const db::Dialect& dialect, const std::string& schema);
std::string SchichtfreizeitTagBatchSql(const db::Dialect& dialect, const std::string& schema);
std::string SchichtfreizeitJahrBatchSql(const db::Dialect& dialect, const std::string& schema);
std::string SaldenwerteBatchSql(const db::Dialect& dialect, const std::string& schema);
std::string AmpelkontoBatchSql(const db::Dialect& dialect, const std::string& schema);

// The balance statements of one tenant (export/row_lookups.h), prepared
// once and executed again for every person, or answered faster as the
// dialect allows.
struct SaldoStatements {
  enum Lookup : std::size_t {
    kUrlaubsvortraege,
    kUrlaubstage,
    kSchichtfreizeitTag,
    kSchichtfreizeitJahr,
    kSaldenwerte,
    kAmpelkonto,
  };
  RowLookups lookups;
};

// Prepares the statements for the current tenant schema (ctx.current.schema).
// Never fails here: a statement that cannot be prepared keeps the status of
// its preparation and returns it from every call that needs it, so the
// failure is reported with the personnel number of the first badge.
void PrepareSaldoStatements(ExportContext& ctx, SaldoStatements& statements);

// Starts the lookups of the personnel numbers `pnrs` (at most
// BatchRows()); the queries below answer from the batch received before
// until ReceiveSaldoBatch. NextSaldoRow: the queries that follow are those of
// the next person of the batch received.
void SendSaldoBatch(SaldoStatements& statements, std::span<const std::string> pnrs);
void ReceiveSaldoBatch(SaldoStatements& statements);
void NextSaldoRow(SaldoStatements& statements);

// Each query below reads the first row for personnel number `pnr` and
// returns 0 when a row was found and used, 1403 when there is none, or the
// error status. On 0 it stores its members in `values` and writes its record
// fields; a NULL column keeps the member's previous value. On any other
// result `record` and `values` are unchanged by the failing statement. A day
// balance or traffic-light status outside the signed 32-bit range is refused
// with kInvalidNumber.

// The carry-over row of the current year: UVJ, UAN, ULJ; W03, W08, W04.
db::Status SQLReadUrlaubsvortraege(SaldoStatements& statements, const std::string& pnr,
                                   SaldoRecord& record, SaldoValues& values);

// The latest holiday-days row before the current date and time: UGE, UVP,
// URS; W05, W06, W07.
db::Status SQLReadUrlaubstage(SaldoStatements& statements, const std::string& pnr,
                              SaldoRecord& record, SaldoValues& values);

// Yesterday's shift-free-time row (SAN, SGE, SRS, SVP, SAT), then, only when
// it was found, the yearly row of the moment one day before now (SVJ). The
// daily values are kept even when the yearly statement then fails. Writes no
// record field.
db::Status SQLReadSchichtfreizeit(SaldoStatements& statements, const std::string& pnr,
                                  SaldoRecord& record, SaldoValues& values);

// The latest day-balance row with tgbztr = 1 before today: the balance date
// and day balances 1..7; W01, W02, W09..W16.
db::Status SQLReadSaldenwerte(SaldoStatements& statements, const std::string& pnr,
                              SaldoRecord& record, SaldoValues& values);

// The latest traffic-light row before today: TagAkp; Akp.
db::Status SQLReadAmpelkonto(SaldoStatements& statements, const std::string& pnr,
                             SaldoRecord& record, SaldoValues& values);

}  // namespace sstkez
