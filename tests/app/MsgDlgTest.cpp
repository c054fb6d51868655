/*
 * Runs the message box helpers against a BoxAnswerer, which supplies the button press and records
 * the boxes shown. The tests call a helper, confirm that exactly one box was added, then compare
 * its caption, text or buttons. Where an answer is set, it must be set before the call.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/U_MsgDlg.h"
#include "support/GuiDriver.h"

namespace vanix {
namespace {

TEST(ShowMessageBox, ButtonSetsIconKindsAndCaptions) {
  struct Case {
    int buttonSet, iconKind;
    std::vector<int> buttons;
    const char *caption;
    int press;
  };
  // Button set 7 expects a lone OK, and icon kind 9 an empty caption.
  const Case cases[] = {
      {0, 0, {IDOK}, "Message", IDOK},
      {1, 3, {IDYES, IDNO}, "Question", IDNO},
      {2, 1, {IDYES, IDNO, IDCANCEL}, "Warning", IDCANCEL},
      {3, 2, {IDOK, IDCANCEL}, "Error", IDOK},
      {7, 4, {IDOK}, "Information", IDOK},
      {0, 9, {IDOK}, "", IDOK},
  };
  test::BoxAnswerer boxes;
  for (const Case &c : cases) {
    boxes.AnswerWith(c.press);
    const std::size_t before = boxes.Count();
    EXPECT_EQ(ShowMessageBox(nullptr, "the text", c.buttonSet, c.iconKind), c.press);
    // The answerer outlives each row, so the count grows: the third row goes from 2 to 3. ASSERT
    // stops before back() could read a missing or stale box.
    ASSERT_EQ(boxes.Count(), before + 1);
    const test::SeenBox box = boxes.Seen().back();
    EXPECT_EQ(box.caption, c.caption) << c.buttonSet << "/" << c.iconKind;
    EXPECT_EQ(box.text, "the text");
    // Sorting both sides makes button order irrelevant: {IDYES, IDNO, IDCANCEL}, or 6, 7, 2,
    // becomes 2, 6, 7.
    std::vector<int> buttons = box.buttonIds;
    std::sort(buttons.begin(), buttons.end());
    std::vector<int> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected) << c.buttonSet;
  }
}

TEST(AskYesNo, IsAQuestionWithYesAndNo) {
  test::BoxAnswerer boxes;
  boxes.AnswerWith(IDYES);
  EXPECT_EQ(AskYesNo(nullptr, "Go on ?"), IDYES);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Seen()[0].caption, "Question");
}

TEST(ShowSimpleMessage, TitleAsCaptionAndOneOkButton) {
  test::BoxAnswerer boxes;
  ShowSimpleMessage(nullptr, "Vanix", "Done !");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Seen()[0].caption, "Vanix");
  EXPECT_EQ(boxes.Seen()[0].text, "Done !");
  EXPECT_EQ(boxes.Seen()[0].buttonIds, std::vector<int>{IDOK});
}

} // namespace
} // namespace vanix
