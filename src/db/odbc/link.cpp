/*
 * Owns one ODBC environment and connection and runs single-use statements on it. Open fills env_,
 * then dbc_, then sets connected_; Close takes them down in reverse and also undoes an Open that
 * failed half-way. inTransaction_ follows Begin and Rollback and tells Close whether work must be
 * rolled back before disconnecting. DataSourceDriver needs no connection and uses an environment
 * of its own.
 */
#include "db/odbc/link.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "db/odbc/diagnostics.h"
#include "db/odbc/statement.h"
#include "db/placeholders.h"

namespace sstkez::db::odbc {

namespace {

// The attribute's integer travels in the pointer argument itself, not behind an address, hence the
// casts.
void SetAutocommit(SQLHDBC dbc, bool on) {
  Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(
                              static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                          0),
        SQL_HANDLE_DBC, dbc, "setting autocommit");
}

}  // namespace

// Walks the driver manager's list until a whole name matches without case: "sales" finds "SALES"
// but not "SALES2". An ODBC failure also gives "", so the caller cannot tell it from a name that
// is not listed.
std::string DataSourceDriver(const std::string& dsn) {
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return "";
  std::string driver;
  if (SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)),
                                  0))) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength));
         direction = SQL_FETCH_NEXT) {
      const std::string found(reinterpret_cast<const char*>(name));
      if (std::equal(found.begin(), found.end(), dsn.begin(), dsn.end(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
          })) {
        driver = reinterpret_cast<const char*>(description);
        break;
      }
    }
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return driver;
}

void Link::Open(const std::string& conn) {
  // Drops an earlier connection first; otherwise its handles would be overwritten and leak.
  Close();
  Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, env_,
        "allocating the environment");
  try {
    // The version has to be set before a connection can be allocated from the environment.
    Check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
          SQL_HANDLE_ENV, env_, "setting the ODBC version");
    // There is no connection handle yet if this fails, so the diagnostic record is read from env_.
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_,
          "allocating the connection");
    std::string text = conn;
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    Check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                           static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLength,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc_, "connecting to the database");
    // Set only after the connect succeeded, so that Close does not disconnect a handle that never
    // connected.
    connected_ = true;
  } catch (...) {
    Close();
    throw;
  }
}

// May run repeatedly and on a half-opened link, since each handle is freed only when set and then
// reset. Return codes are ignored, so a failing call does not throw out of the destructor. The
// connection goes before the environment it was allocated from.
void Link::Close() {
  if (dbc_ != SQL_NULL_HDBC) {
    if (connected_) {
      // Drivers refuse to disconnect inside a transaction.
      if (inTransaction_) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
      }
      SQLDisconnect(dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
  }
  if (env_ != SQL_NULL_HENV) {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
    env_ = SQL_NULL_HENV;
  }
  connected_ = false;
  inTransaction_ = false;
}

std::string Link::DbmsName() const {
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  Check(SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &length), SQL_HANDLE_DBC, dbc_,
        "reading the DBMS name");
  return reinterpret_cast<const char*>(name);
}

bool Link::Dead() const {
  if (dbc_ == SQL_NULL_HDBC) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc = SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

// ODBC has no call to begin: with autocommit off, the next statement starts the transaction.
void Link::Begin() {
  SetAutocommit(dbc_, false);
  inTransaction_ = true;
}

void Link::EndImplicit() {
  if (dbc_ == SQL_NULL_HDBC || inTransaction_) return;
  // The driver ends only transactions the application began: sent as a
  // statement (outside a transaction the server only warns).
  try {
    Run("ROLLBACK");
  } catch (const std::exception&) {
  }
}

void Link::Rollback() {
  inTransaction_ = false;
  Check(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_, "rolling back");
  // Autocommit returns only after the rollback succeeded, since switching it on inside a
  // transaction commits that transaction.
  SetAutocommit(dbc_, true);
}

void Link::Run(const std::string& sql, const std::vector<std::string>& params, std::string* value) {
  SQLHSTMT raw = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &raw), SQL_HANDLE_DBC, dbc_,
        "allocating a statement");
  const auto free = [](SQLHSTMT h) { SQLFreeHandle(SQL_HANDLE_STMT, h); };
  const std::unique_ptr<void, decltype(free)> owner(raw, free);
  // Sized before the loop: the driver keeps the address of each length and reads it at execution,
  // so the vector must not grow in between.
  std::vector<SQLLEN> lengths(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    lengths[i] = static_cast<SQLLEN>(params[i].size());
    // An empty text is bound with column size 1 and length 0, because a VARCHAR of size 0 is
    // refused by some drivers.
    Check(SQLBindParameter(raw, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                           SQL_VARCHAR, std::max<SQLULEN>(params[i].size(), 1), 0,
                           const_cast<char*>(params[i].data()), lengths[i], &lengths[i]),
          SQL_HANDLE_STMT, raw, "binding a parameter");
  }
  std::string text = PositionalPlaceholders(sql, PlaceholderStyle::kQuestionMark);
  const SQLRETURN rc = SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size()));
  Check(rc, SQL_HANDLE_STMT, raw, "executing a statement");
  if (value == nullptr) return;
  value->clear();
  const SQLRETURN fetched = SQLFetch(raw);
  if (fetched == SQL_NO_DATA) return;
  Check(fetched, SQL_HANDLE_STMT, raw, "fetching a row");
  char buffer[4096];
  SQLLEN length = 0;
  // A value over 4095 bytes arrives cut, with SQL_SUCCESS_WITH_INFO, which Check lets pass.
  Check(SQLGetData(raw, 1, SQL_C_CHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, raw,
        "reading a value");
  if (length != SQL_NULL_DATA) value->assign(buffer);
}

}  // namespace sstkez::db::odbc
