/*
 * Checks LayoutMainDlg, which turns a client width, a client height and a DPI into one rectangle
 * per control, read back here through At. The design-size rectangles at 96 dpi are the base; the
 * other tests grow the client area or change the DPI and compare with literal numbers. ScaleToDpi
 * supplies the scaled client sizes and has its own rounding test. No window is created.
 */
#include <gtest/gtest.h>

#include "app/MainLayout.h"

namespace vanix {
namespace {

TEST(MainLayout, DesignSizeAtNinetySixDpiIsTheDesignTable) {
  const MainLayout layout = LayoutMainDlg(578, 379, 96);
  EXPECT_EQ(At(layout, MainControl::TopPanel), (LayoutRect{-12, 0, 588, 70}));
  EXPECT_EQ(At(layout, MainControl::Label1), (LayoutRect{32, 25, 321, 40}));
  EXPECT_EQ(At(layout, MainControl::Image1), (LayoutRect{516, 3, 64, 64}));
  EXPECT_EQ(At(layout, MainControl::DriversBtn), (LayoutRect{361, 8, 137, 49}));
  EXPECT_EQ(At(layout, MainControl::List), (LayoutRect{0, 72, 576, 257}));
  EXPECT_EQ(At(layout, MainControl::DeleteBtn), (LayoutRect{10, 334, 93, 38}));
  EXPECT_EQ(At(layout, MainControl::Progress), (LayoutRect{112, 348, 456, 16}));
}

TEST(MainLayout, ControlsFollowTheirAnchorsWhenTheWindowGrows) {
  // The list keeps its gaps of 2 on the right and 50 below, so 576x257 becomes 676x307. Delete
  // keeps its size and moves down from 334 to 384.
  const MainLayout layout = LayoutMainDlg(578 + 100, 379 + 50, 96);
  EXPECT_EQ(At(layout, MainControl::TopPanel), (LayoutRect{-12, 0, 688, 70}));   // left, top, right
  EXPECT_EQ(At(layout, MainControl::Label2), (LayoutRect{23, 8, 330, 14}));      // left, top
  EXPECT_EQ(At(layout, MainControl::Label1), (LayoutRect{32, 25, 421, 40}));     // left, top, right
  EXPECT_EQ(At(layout, MainControl::Image1), (LayoutRect{616, 3, 64, 64}));      // top, right
  EXPECT_EQ(At(layout, MainControl::DriversBtn), (LayoutRect{461, 8, 137, 49})); // top, right
  EXPECT_EQ(At(layout, MainControl::List), (LayoutRect{0, 72, 676, 307}));       // all four
  EXPECT_EQ(At(layout, MainControl::DeleteBtn), (LayoutRect{10, 384, 93, 38}));  // left, bottom
  EXPECT_EQ(At(layout, MainControl::Progress), (LayoutRect{112, 398, 556, 16})); // left, right, bottom
}

TEST(MainLayout, ScalesTheDesignWithTheDpi) {
  struct Case {
    int dpi;
    LayoutRect list, deleteBtn;
  };
  // At 120 dpi the factor is 1.25: the button's width of 93 becomes 116.25 and is expected as 116,
  // its height of 38 becomes 47.5 and is expected as 48.
  const Case cases[] = {
      {120, {0, 90, 720, 321}, {13, 418, 116, 48}},
      {144, {0, 108, 864, 386}, {15, 501, 140, 57}},
      {192, {0, 144, 1152, 514}, {20, 668, 186, 76}},
  };
  for (const Case &c : cases) {
    const MainLayout layout = LayoutMainDlg(ScaleToDpi(578, c.dpi), ScaleToDpi(379, c.dpi), c.dpi);
    EXPECT_EQ(At(layout, MainControl::List), c.list) << c.dpi;
    EXPECT_EQ(At(layout, MainControl::DeleteBtn), c.deleteBtn) << c.dpi;
  }
}

TEST(MainLayout, ScaleRoundsToTheNearestPixel) {
  EXPECT_EQ(ScaleToDpi(11, 96), 11);
  EXPECT_EQ(ScaleToDpi(11, 144), 17); // 16.5
  // A coordinate left of the client area keeps its sign.
  EXPECT_EQ(ScaleToDpi(-12, 144), -18);
  EXPECT_EQ(ScaleToDpi(594, 192), 1188);
}

} // namespace
} // namespace vanix
