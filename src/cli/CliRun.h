#pragma once

// One run of the console program, from its options to its exit code: the
// items are gathered (a usage error touches nothing), folders are listed by
// the window's folder lister, and the files go through the window's run
// object and wipe engine, one after another, on this thread.
#include "cli/CliArguments.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"

namespace vanix {

CliExit RunCli(const CliOptions &options, ConsoleStream &out, ConsoleStream &err);

// The free-space wipe of a drive ("D:"): false with a reason when it did not
// complete. The one call the free-space wipe is reached through.
bool WipeFreeSpace(const std::wstring &drive, std::string &reason);

} // namespace vanix
