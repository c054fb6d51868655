#pragma once

// What every start of the console program does before it reads its command
// line, as the window does at its start.
#include "cli/ConsoleOutput.h"

namespace vanix {

// Removes the fills that a killed free-space wipe left (only folders that
// carry Vanix's marker) and says so, one line each on `err`: also with -q,
// so that a script's log shows why its drive had filled up.
void RemoveLeftoverFillsAndSay(ConsoleStream &err);

} // namespace vanix
