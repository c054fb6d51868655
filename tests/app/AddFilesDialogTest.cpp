// The Add files command with the real (wide) file dialog of the platform: a
// name is typed into its name box as a user would, and the row shows that very
// name, also where an 8-bit code page or the system's path rules would name
// another file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "resource.h"
#include "shell/WidePath.h"
#include "support/HostileNames.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

class AddFilesDialog : public test::MainWindowFixture {
protected:
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    StartWindow(test::kNoUpdateServer);
  }

  // The File column as the list view shows it.
  std::vector<std::wstring> ListedFiles() const {
    std::vector<std::wstring> files;
    const int count = ListView_GetItemCount(dlg_->List());
    for (int row = 0; row < count; ++row) {
      std::wstring text(2048, L'\0');
      LVITEMW item{};
      item.iSubItem = 0;
      item.cchTextMax = static_cast<int>(text.size());
      item.pszText = text.data();
      const auto length =
          ::SendMessageW(dlg_->List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      text.resize(static_cast<std::size_t>(length));
      files.push_back(text);
    }
    return files;
  }

  // Types a name into the dialog's name box and presses Open.
  void ChooseInDialog(const std::wstring &typed) {
    boxes_.AnswerWith([typed](HWND dialog) {
      ::SetDlgItemTextW(dialog, 0x47C, typed.c_str());
      test::BoxAnswerer::PressButton(dialog, IDOK);
    });
    const std::size_t before = boxes_.Count();
    ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ADDFILES, 0);
    EXPECT_EQ(boxes_.Count(), before + 1);
  }

  test::TempFolder folder_;
  test::BoxAnswerer boxes_;
};

TEST_F(AddFilesDialog, ChosenNamesAreListedUnitForUnit) {
  const std::wstring base = folder_.WidePath();
  std::vector<std::wstring> expected;
  for (const test::HostileName &hostile : test::HostileNames()) {
    test::WriteWideFileText(base + hostile.name, "secret");
    if (!hostile.lookAlike.empty())
      test::WriteWideFileText(base + hostile.lookAlike, "keep");
    ChooseInDialog(base + hostile.name);
    expected.push_back(base + hostile.name);
    EXPECT_EQ(ListedFiles(), expected) << WideToUtf8(hostile.name);
  }
  // No path past MAX_PATH here: Wine's own dialog overruns a MAX_PATH buffer
  // with one typed into its name box (it crashes in comdlg32). The command
  // line and the drop tests carry such a path.
}

// The first visible edit control: the name box of a file or folder picker.
BOOL CALLBACK FindVisibleEdit(HWND child, LPARAM found) {
  wchar_t name[32] = {};
  ::GetClassNameW(child, name, 32);
  if (std::wstring(name) == L"Edit" && ::IsWindowVisible(child)) {
    *reinterpret_cast<HWND *>(found) = child;
    return FALSE;
  }
  return TRUE;
}

// Add folder: the system's folder picker, a path typed into its name box.
TEST_F(AddFilesDialog, AChosenFolderAddsTheFilesInside) {
  const std::wstring chosen = folder_.WidePath() + L"Chosen \u00e9t\u00e9";
  test::CreateWideFolder(chosen);
  test::CreateWideFolder(chosen + L"\\inner");
  test::WriteWideFileText(chosen + L"\\inner\\b.txt", "secret");
  test::WriteWideFileText(chosen + L"\\a.txt", "secret");
  boxes_.AnswerWith([chosen](HWND dialog) {
    // The name box is the dialog's one edit control that is visible.
    HWND edit = nullptr;
    ::EnumChildWindows(dialog, FindVisibleEdit, reinterpret_cast<LPARAM>(&edit));
    ::SetWindowTextW(edit, chosen.c_str());
    test::BoxAnswerer::PressButton(dialog, IDOK);
  });
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ADDFOLDER, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return !dlg_->Listing() && dlg_->RowCount() == 2; }));
  EXPECT_EQ(ListedFiles(), (std::vector<std::wstring>{chosen + L"\\a.txt", chosen + L"\\inner\\b.txt"}));
}

} // namespace
} // namespace vanix
