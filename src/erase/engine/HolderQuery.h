#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "erase/engine/FileHolders.h"

namespace vanix {

// Which programs hold a file open: nothing when the system cannot tell (the
// query failed or took too long). The engine asks it only after an open met
// a sharing violation; tests give answers of their own.
using HoldingProgramsQuery =
    std::function<std::optional<std::vector<HoldingProgram>>(const std::wstring &path)>;

// Asks the Restart Manager, on a thread of its own, and waits at most `bound`
// for its answer: a session of the Restart Manager can be slow when a holder
// does not answer, and the run must not wait for it.
std::optional<std::vector<HoldingProgram>> AskRestartManager(const std::wstring &path,
                                                             std::chrono::milliseconds bound);

// AskRestartManager with the engine's bound of two seconds.
HoldingProgramsQuery SystemHoldingProgramsQuery();

} // namespace vanix
