// One ODBC connection: its environment and connection handles, the
// transaction, the DBMS the driver reports and statements run once.
#pragma once

#include <string>
#include <vector>

#include "db/odbc/api.h"

namespace sstkez::db::odbc {

// The driver of the data source `dsn` as the driver manager lists it ("" for
// none).
std::string DataSourceDriver(const std::string& dsn);

class Link {
 public:
  Link() = default;
  ~Link() { Close(); }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Connects with `conn`, without prompting; throws the driver's failure.
  void Open(const std::string& conn);
  // Rolls back an open transaction and disconnects.
  void Close();
  bool open() const { return dbc_ != SQL_NULL_HDBC; }
  SQLHDBC dbc() const { return dbc_; }

  // SQL_DBMS_NAME as the driver reports it.
  std::string DbmsName() const;
  bool Dead() const;

  void Begin();
  // Rolls back a transaction the driver began on its own (autocommit on);
  // nothing when there is none.
  void EndImplicit();
  void Rollback();
  bool inTransaction() const { return inTransaction_; }

  // Runs `sql` with text parameters (:name placeholders); with `value`, the
  // first column of the first row ("" when none or NULL).
  void Run(const std::string& sql, const std::vector<std::string>& params = {},
           std::string* value = nullptr);

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  bool inTransaction_ = false;
};

}  // namespace sstkez::db::odbc
