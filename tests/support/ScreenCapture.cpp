/*
 * Copies parts of the screen into plain colour values, which can be counted or saved as a BMP
 * file. CaptureWindow and CaptureClientArea work out a rectangle in screen coordinates and leave
 * the copying to CaptureScreen, which blits into a 32-bit bitmap and reads its memory. When a step
 * fails the result has no pixels, and SaveBmp returns false for it.
 */
#include "support/ScreenCapture.h"

#include <cstdio>
#include <memory>
#include <unordered_set>

#include "wingui/GdiHandles.h"

namespace vanix::test {

std::size_t ScreenPixels::ColourCount() const {
  return std::unordered_set<std::uint32_t>(rgb.begin(), rgb.end()).size();
}

bool ScreenPixels::SaveBmp(const std::string &path) const {
  if (rgb.empty())
    return false;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<std::uint8_t> rows(stride * static_cast<DWORD>(height));
  // BMP rows go bottom up, blue first.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = rgb[static_cast<std::size_t>(y) * width + x];
      std::uint8_t *out = &rows[(height - 1 - y) * stride + x * 3];
      out[0] = colour & 0xFF;
      out[1] = (colour >> 8) & 0xFF;
      out[2] = (colour >> 16) & 0xFF;
    }
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42; // "BM"
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(rows.size());
  const std::unique_ptr<FILE, int (*)(FILE *)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  return out && std::fwrite(&header, sizeof header, 1, out.get()) == 1 &&
         std::fwrite(&info, sizeof info, 1, out.get()) == 1 &&
         std::fwrite(rows.data(), rows.size(), 1, out.get()) == 1;
}

ScreenPixels CaptureScreen(const RECT &area) {
  ScreenPixels pixels;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0)
    return pixels;
  const WindowDc screen(nullptr);
  const MemoryDc memory(::CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  const BitmapHandle bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!screen.get() || !memory || !bitmap)
    return pixels;
  {
    const SelectedObject selected(memory.get(), bitmap.get());
    // GDI may batch the blit, so the flush after it makes sure the pixels have arrived before bits
    // is read as plain memory.
    if (!::BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY))
      return pixels;
    ::GdiFlush();
  }
  // Rows of 32-bit pixels need no padding, so the bitmap reads as one run of width * height
  // values. The mask clears the unused top byte, which would otherwise make equal colours count as
  // different.
  const auto *source = static_cast<const std::uint32_t *>(bits);
  pixels.width = width;
  pixels.height = height;
  pixels.rgb.reserve(static_cast<std::size_t>(width) * height);
  for (std::size_t index = 0; index < static_cast<std::size_t>(width) * height; ++index)
    pixels.rgb.push_back(source[index] & 0xFFFFFF);
  return pixels;
}

ScreenPixels CaptureWindow(HWND window) {
  RECT area{};
  if (!::GetWindowRect(window, &area))
    return {};
  return CaptureScreen(area);
}

ScreenPixels CaptureClientArea(HWND window) {
  RECT area{};
  // This rectangle starts at 0,0 in the window's own coordinates; its two corners are then mapped
  // as points to the screen.
  if (!::GetClientRect(window, &area))
    return {};
  ::MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT *>(&area), 2);
  return CaptureScreen(area);
}

} // namespace vanix::test
