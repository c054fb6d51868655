#pragma once

// Removes one folder that a run has emptied: only when it is empty, and a
// link to a folder goes as the link (nothing inside it is touched).
#include <string>

#include "erase/EraseRun.h"

namespace vanix {

// How it went; `error` is the system's code for FolderOutcome::Failed.
FolderOutcome RemoveEmptyFolder(const std::wstring &folder, unsigned long &error);

} // namespace vanix
