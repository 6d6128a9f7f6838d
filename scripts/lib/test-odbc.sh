# shellcheck shell=bash
# ODBC for the tests, after scripts/lib/test-server.sh: a data source for the
# test server (each test names its database) and the SQLite driver (each test
# names its file). Exports ODBCINI, SSTKEZ_TEST_ODBC_PG and
# SSTKEZ_TEST_ODBC_SQLITE. Source it from the repository's root.
cat > "$work/odbc.ini" <<INI
[sstkez_pg]
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $port
Username = postgres
INI
export ODBCINI="$work/odbc.ini"
export SSTKEZ_TEST_ODBC_PG="DSN=sstkez_pg"
export SSTKEZ_TEST_ODBC_SQLITE="Driver=SQLite3"
