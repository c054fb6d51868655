#pragma once

// Dots per inch of the screen and of one window. The per-window functions of
// newer systems are looked up once; older systems have one DPI for all.
#include <windows.h>

namespace vanix {

// The system's DPI: GetDpiForSystem where it exists, else the screen's
// LOGPIXELSX, else 96.
int SystemDpi();
// The window's DPI where the system tells it (GetDpiForWindow), else the
// system's. A null window gets the system's.
int WindowDpi(HWND window);

// The outer size of a window with a menu whose client area is width x height
// at the given DPI (AdjustWindowRectExForDpi where it exists).
SIZE OuterSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

} // namespace vanix
