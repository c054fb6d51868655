#include "app/MainLayout.h"

namespace vanix {

namespace {

struct Design {
  LayoutRect rect;
  bool left, top, right, bottom;
};

// The design table at 96 dpi (x, y, width, height; anchors). The title label
// sizes itself in the designer; it gets room for its text here.
constexpr Design kDesign[] = {
    {{-12, 0, 588, 70}, true, true, true, false},   // top_pnl
    {{23, 8, 330, 14}, true, true, false, false},   // Label2
    {{32, 25, 321, 40}, true, true, true, false},   // Label1
    {{516, 3, 64, 64}, false, true, true, false},   // Image1
    {{361, 8, 137, 49}, false, true, true, false},  // drivers_btn
    {{0, 72, 576, 257}, true, true, true, true},    // lst
    {{10, 334, 93, 38}, true, false, false, true},  // delete_btn
    {{112, 348, 456, 16}, true, false, true, true}, // pb
    {{112, 332, 456, 14}, true, false, true, true}, // status
};
static_assert(sizeof kDesign / sizeof kDesign[0] == static_cast<std::size_t>(MainControl::Count));

} // namespace

int ScaleToDpi(int length, int dpi) {
  const long long scaled = static_cast<long long>(length) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi : -((-scaled + half) / kDesignDpi));
}

MainLayout LayoutMainDlg(int clientWidth, int clientHeight, int dpi) {
  // Every parent (the window, and the top panel, which spans its width) grows
  // by the same amounts, so one pair of deltas serves all controls.
  const int dx = clientWidth - ScaleToDpi(kDesignClientWidth, dpi);
  const int dy = clientHeight - ScaleToDpi(kDesignClientHeight, dpi);
  MainLayout layout;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Design &d = kDesign[i];
    LayoutRect r{ScaleToDpi(d.rect.x, dpi), ScaleToDpi(d.rect.y, dpi), ScaleToDpi(d.rect.w, dpi),
                 ScaleToDpi(d.rect.h, dpi)};
    const bool onPanel = i >= static_cast<std::size_t>(MainControl::Label2) &&
                         i <= static_cast<std::size_t>(MainControl::Image1);
    const int vertical = onPanel ? 0 : dy; // the panel keeps its height
    if (d.right && d.left)
      r.w += dx;
    else if (d.right)
      r.x += dx;
    if (d.bottom && d.top)
      r.h += vertical;
    else if (d.bottom)
      r.y += vertical;
    layout[i] = r;
  }
  return layout;
}

} // namespace vanix
