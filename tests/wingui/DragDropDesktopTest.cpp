// Items dropped from the desktop itself through the item-list format. A
// process of its own: the shell keeps the desktop's path once it has looked
// it up, and this test points the desktop at a folder of its own first.
#include <gtest/gtest.h>

#include "DropTestData.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Points the user's desktop at a folder for the life of the object.
class DesktopRedirect {
public:
  explicit DesktopRedirect(const std::wstring &folder) {
    DWORD size = sizeof saved_;
    had_ = ::RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop",
                          RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type_, saved_,
                          &size) == ERROR_SUCCESS;
    savedSize_ = size;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", REG_SZ, folder.c_str(),
                      static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  DesktopRedirect(const DesktopRedirect &) = delete;
  DesktopRedirect &operator=(const DesktopRedirect &) = delete;
  ~DesktopRedirect() {
    if (had_)
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", type_, saved_, savedSize_);
    else
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop");
  }

private:
  wchar_t saved_[MAX_PATH * 2] = {};
  DWORD savedSize_ = 0;
  DWORD type_ = REG_EXPAND_SZ;
  bool had_ = false;
};

TEST(DragDropDesktop, ItemsOfTheDesktopArriveAsTheShellsFullPaths) {
  test::TempFolder desktop;
  test::WriteFileText(desktop / "on desktop.txt", "d");
  ::CreateDirectoryA((desktop / "folder on desktop").c_str(), nullptr);
  const std::wstring base = desktop.WidePath();
  const std::wstring desktopPath = base.substr(0, base.size() - 1);
  DesktopRedirect redirect(desktopPath);
  wchar_t shown[MAX_PATH + 1] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, shown, CSIDL_DESKTOP, FALSE));
  ASSERT_EQ(std::wstring(shown), desktopPath);

  TWideStringList names;
  int drops = 0;
  const DropTargetPtr target = MakeWideDropTarget();
  target->OnDrop = [&](TMyWideDropTarget &, TWideStringList dropped) {
    names = std::move(dropped);
    ++drops;
  };
  test::TestDataObject data(
      test::Items(test::ItemListBytes(desktopPath, {base + L"on desktop.txt", base + L"folder on desktop"})));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(&data, 0, POINTL{}, &effect), S_OK);
  EXPECT_FALSE(target->HasFileDrop);
  EXPECT_EQ(target->Drop(&data, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(names, (TWideStringList{base + L"on desktop.txt", base + L"folder on desktop"}));
  EXPECT_EQ(drops, 1);
}

} // namespace
} // namespace vanix
