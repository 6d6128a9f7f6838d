#include <string>
#include <vector>

#include "db/postgresql/backend.h"
#include "db/postgresql/codes.h"
#include "db/postgresql/schema.h"

namespace sstkez::db::postgresql {

PostgresqlBackend::~PostgresqlBackend() { PostgresqlBackend::Disconnect(); }

Status PostgresqlBackend::Connect(const std::string& user, const std::string& password,
                                  const std::string& target) {
  DropAhead();
  // The service text is a connection string or URI; user and password go
  // as values of their own, which override any in it.
  std::vector<const char*> keys{"dbname"};
  std::vector<const char*> values{target.c_str()};
  if (!user.empty()) keys.push_back("user"), values.push_back(user.c_str());
  if (!password.empty()) keys.push_back("password"), values.push_back(password.c_str());
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    std::string text = "Cannot establish connection to the database.";
    if (conn_ != nullptr) text += std::string("\n") + PQerrorMessage(conn_);
    Disconnect();
    // libpq tells refused logins from unreachable servers only by its text.
    return Status(text.find("authentication") != std::string::npos ? kLoginDenied : kCannotConnect,
                  text);
  }
  // The server's notices ("terminating connection ...") would go to
  // standard error; the errors that matter reach the log with their status.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  // Floating-point values as texts that read back exactly.
  Exec("SET extra_float_digits = 3; SET client_encoding TO 'UTF8'; SET lock_timeout = " +
       std::to_string(lockTimeout * 1000LL));
  return kOk;
}

Status PostgresqlBackend::SetSchema(const std::string& schema, const std::string& /*upper*/,
                                    Statements& /*statements*/) {
  Settle();
  return SwitchSchema(schema,
                      [this](const std::string& sql, const std::vector<std::string>& binds) {
                        return Value(sql, binds);
                      });
}

void PostgresqlBackend::Disconnect() {
  if (conn_ != nullptr) DropAhead();
  openStreams_ = 0;
  inTransaction_ = false;
  aborted_ = false;
  lookupSavepoint_ = false;
  // The server forgets the prepared statements with the session.
  unused_->clear();
  statementCount_ = 0;
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
}

Status PostgresqlBackend::Classify(const std::exception& error) {
  if (const auto* e = dynamic_cast<const EngineError*>(&error)) {
    return Status(Code(e->sqlstate()), "SQLSTATE " + e->sqlstate() + ": " + e->what());
  }
  return Status(kEngineError, error.what());
}

long PostgresqlBackend::AfterFailure(long code) {
  if (PQstatus(conn_) == CONNECTION_BAD) code = kConnectionLost;
  // Only what the server failed ends the transaction: not a lookup undone
  // under its savepoint already, nor a value this side could not read.
  if (inTransaction_ && Aborted()) aborted_ = true;
  return code;
}

void PostgresqlBackend::Exec(const std::string& sql) {
  const Result result(PQexec(conn_, sql.c_str()), PQclear);
  if (!CommandOk(result.get()) && !Fetched(result.get())) throw Failure(result.get());
}

std::string PostgresqlBackend::Value(const std::string& sql,
                                     const std::vector<std::string>& binds) {
  const std::string text = PositionalPlaceholders(sql, PlaceholderStyle::kDollarNumber);
  const std::vector<const char*> values = Pointers(binds);
  const Result result(PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0),
                      PQclear);
  if (CommandOk(result.get())) return "";
  if (!Fetched(result.get())) throw Failure(result.get());
  return PQntuples(result.get()) > 0 && PQnfields(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0)
                                                                    : "";
}

EngineError PostgresqlBackend::Failure(const PGresult* result) const {
  const char* own = result != nullptr ? PQresultErrorMessage(result) : "";
  const std::string text = *own != '\0' ? own : PQerrorMessage(conn_);
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  // Five characters: blanks when the server sent none, the class of
  // connection failures when the connection is gone.
  std::string sqlstate = state != nullptr ? std::string(state) : std::string();
  if (sqlstate.empty()) sqlstate = PQstatus(conn_) == CONNECTION_BAD ? "08000" : "     ";
  return EngineError(text, sqlstate);
}

bool PostgresqlBackend::Aborted() const {
  const PGTransactionStatusType state = PQtransactionStatus(conn_);
  return state == PQTRANS_INERROR || state == PQTRANS_UNKNOWN;
}

void PostgresqlBackend::DeallocateUnused() {
  if (unused_->empty() || inTransaction_ || !pending_.empty() || conn_ == nullptr) return;
  std::string sql;
  for (const std::string& name : *unused_) sql += "DEALLOCATE " + name + ";";
  unused_->clear();
  // Outside a transaction a failure harms nothing: the statements stay.
  const Result result(PQexec(conn_, sql.c_str()), PQclear);
}

}  // namespace sstkez::db::postgresql

// The module's entry point (kPostgresqlModuleEntry).
extern "C" sstkez::db::Backend* sstkez_postgresql_backend() {
  return new sstkez::db::postgresql::PostgresqlBackend();
}
