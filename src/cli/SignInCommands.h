#pragma once

// vanixc's two commands for files another program holds:
//   vanixc --at-next-sign-in PATH...   lists them for the next sign-in
//   vanixc --sign-in-run SHA256        the run that sign-in starts
#include <string>

#include "cli/CliArguments.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"
#include "settings/MachinePolicy.h"

namespace vanix {

CliExit ScheduleAtNextSignIn(const CliOptions &options, const Policies &policies, ConsoleStream &out,
                             ConsoleStream &err);
CliExit RunAtSignIn(const std::string &listSha256, const Policies &policies, ConsoleStream &out,
                    ConsoleStream &err);

} // namespace vanix
