#pragma once

// File > Wipe free space: the dialog that lists the local drives with their
// free space and answers the one the user chose.
#include <windows.h>

#include <optional>
#include <vector>

#include "erase/freespace/FreeSpaceWipe.h"

namespace vanix {

// Empty when the user cancelled. The first drive is chosen at the start; a
// double click chooses as the Wipe button does.
std::optional<LocalDrive> ChooseDriveToWipe(HINSTANCE instance, HWND owner,
                                            const std::vector<LocalDrive> &drives);

} // namespace vanix
