#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "base/pause.h"
#include "base/run_log.h"
#include "db/session.h"
#include "export/context.h"

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  sstkez::RunLog log;
  sstkez::SleepPauser pauser;
  sstkez::db::Session session(log, pauser);
  sstkez::ExportContext ctx(log, session);
  return sstkez::RunControl(args, ctx, pauser, sstkez::DefaultDispatch(), std::cout);
}
