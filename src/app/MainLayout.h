#pragma once

// Where the main window's controls go: the 96-dpi design rectangles, scaled to
// the window's DPI, with each control following the window edges it is
// anchored to when the client area differs from the (scaled) design size.
#include <array>
#include <cstddef>

namespace vanix {

struct LayoutRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const LayoutRect &) const = default;
};

enum class MainControl : std::size_t {
  TopPanel,   // top_pnl
  Label2,     // title, on the panel
  Label1,     // instruction, on the panel
  Image1,     // picture, on the panel
  DriversBtn, // drivers_btn ("Clean Disk")
  List,       // lst
  DeleteBtn,  // delete_btn
  Progress,   // pb
  Status,     // the run's status line, above the progress bar
  Count
};

inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignClientWidth = 578;
inline constexpr int kDesignClientHeight = 379;
inline constexpr int kMinOuterWidth = 594;
inline constexpr int kMinOuterHeight = 435;
inline constexpr int kFontHeight = 11; // MS Sans Serif 8 pt at 96 dpi

// A design length at the given DPI, rounded to the nearest pixel.
int ScaleToDpi(int length, int dpi);

using MainLayout = std::array<LayoutRect, static_cast<std::size_t>(MainControl::Count)>;

// Rectangles for a client area of the given size. Controls on the top panel
// are given relative to the panel.
MainLayout LayoutMainDlg(int clientWidth, int clientHeight, int dpi);

inline const LayoutRect &At(const MainLayout &layout, MainControl control) {
  return layout[static_cast<std::size_t>(control)];
}

} // namespace vanix
