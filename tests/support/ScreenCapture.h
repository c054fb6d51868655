#pragma once

// Pixels as the screen shows them: copied from the screen's device context,
// not asked from a window's own drawing, so that a window that was never
// painted shows as it is.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vanix::test {

struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb; // 0x00RRGGBB, top row first

  // How many different colours the pixels have.
  std::size_t ColourCount() const;
  // A 24-bit BMP file of the pixels.
  bool SaveBmp(const std::string &path) const;
};

// The screen's pixels over area (screen coordinates), empty when it cannot
// be read.
ScreenPixels CaptureScreen(const RECT &area);
// The screen's pixels over a window's rectangle, frame included.
ScreenPixels CaptureWindow(HWND window);
// The screen's pixels over a window's client area.
ScreenPixels CaptureClientArea(HWND window);

} // namespace vanix::test
