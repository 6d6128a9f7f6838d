// sstkez-ini check: a run of every file type tried against the installation
// of the working directory, without touching the transfer folder.
#pragma once

#include <filesystem>
#include <ostream>

#include "export/context.h"

namespace sstkez {

// Reads the configuration file as the tool does and shows which values it
// holds (the password only as present or missing), connects as the tool
// would, reads the product version, lists the tenants of the tenant loop,
// and writes every file type, per tenant for those of the tenant loop, into
// a temporary file under `scratch` that is deleted at once. Prints a line per
// step to `out`: "bereit", or the failure with the tool's messages and the
// engine's own text, and the time taken. Returns 0 when everything is ready,
// 99 when something is not. Takes no lock and writes nothing but the
// temporary files; the messages the writers log go to ctx.log.
// REQUIRES: ctx.log writes to no run log of the installation (an observer
// is set here).
int CheckInstallation(ExportContext& ctx, const std::filesystem::path& scratch, std::ostream& out);

}  // namespace sstkez
