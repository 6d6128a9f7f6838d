// Balance file (SLD): one line per badge currently assigned to a person.
#pragma once

#include <string>

#include "export/file_type.h"
#include "files/balance/saldo_record.h"

namespace sstkez::saldo {

// The badge cursor of one tenant: badge, badge site, licence, tenant number
// and personnel number of every badge assigned today to a person of `schema`
// (a plain identifier); the tenant number is bound as :b0.
std::string CursorSql(const db::Dialect& dialect, const std::string& schema, bool selective);

// "SaldoKEZ.ini" is read from ctx.workDir and the bonus file relative to it.
extern const FileType kFileType;

}  // namespace sstkez::saldo
