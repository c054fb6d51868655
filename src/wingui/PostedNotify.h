#pragma once

// A worker's notify as a message posted to a window: the window's handler
// then takes what waits, on the window's own thread.
#include <windows.h>

#include "util/WorkerThread.h"

namespace vanix {

inline WorkerNotify PostedNotify(HWND window, UINT message) {
  return [window, message] { ::PostMessageW(window, message, 0, 0); };
}

} // namespace vanix
