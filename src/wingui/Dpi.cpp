/*
 * Answers DPI questions through user32 functions looked up by name at run time, so the program
 * still loads where user32 lacks them; a window's DPI falls back to the system's, that to the
 * screen device context's, and that to 96.
 */
#include "wingui/Dpi.h"

#include "wingui/GdiHandles.h"

namespace vanix {
namespace {

constexpr int kDefaultDpi = 96;

template <class Function> Function User32Function(const char *name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void *>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

int SystemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI *)();
  static const auto getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
  if (getDpiForSystem)
    return static_cast<int>(getDpiForSystem());
  const WindowDc screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  return dpi > 0 ? dpi : kDefaultDpi;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    // GetDpiForWindow answers 0 for an invalid window handle, which then gets the system's DPI
    // like a null one.
    if (dpi)
      return static_cast<int>(dpi);
  }
  return SystemDpi();
}

SIZE OuterSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpiFn = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (adjustForDpi)
    adjustForDpi(&rect, style, TRUE, exStyle, static_cast<UINT>(dpi));
  else
    ::AdjustWindowRectEx(&rect, style, TRUE, exStyle);
  // The adjustment moves left and top below zero, so the outer size is the distance between edges,
  // not right and bottom alone.
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace vanix
