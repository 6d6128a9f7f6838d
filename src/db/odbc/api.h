// The ODBC C interface: the driver manager's headers (unixODBC here,
// odbc32 on Windows, whose headers need <windows.h> first).
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
