#pragma once

// One run of the console program, from its options to its exit code: the
// items are gathered (a usage error touches nothing), folders are listed by
// the window's folder lister, and the files go through the window's run
// object and wipe engine, one after another, on this thread.
#include "cli/CliArguments.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"
#include "erase/freespace/FreeSpaceFill.h"

#include <functional>

namespace vanix {

// The policies fix the passes and the log; they also say what the event
// trail records. Refusals (PolicyRefusal) are the caller's, before this.
// Each item's outcome, as --log records it, also goes to `onRecord` when one
// is given.
using RecordObserver = std::function<void(const JsonRecord &)>;
CliExit RunCli(const CliOptions &options, const Policies &policies, ConsoleStream &out, ConsoleStream &err,
               const RecordObserver &onRecord = {});

// The free-space wipe of a drive ("D:") with the passes of `method`: its
// progress on `progress`, where the fill goes to `log`; ends soon after a
// Ctrl+C. The one call the free-space wipe is reached through.
FreeSpaceResult WipeFreeSpace(const std::wstring &drive, std::uint8_t method, ProgressLine &progress,
                              const std::function<void(const std::wstring &)> &log);

} // namespace vanix
