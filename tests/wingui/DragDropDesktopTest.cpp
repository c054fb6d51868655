// Item-list drops while the user's desktop is elsewhere or moves. A process of
// its own: the shell keeps the desktop's path once it has looked it up, and
// these tests point the desktop at folders of their own.
#include <gtest/gtest.h>

#include "DropTestData.h"
#include "support/FileFixtures.h"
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

// Drops an item list of one folder's items on a fresh target; the names it
// gave, or a failure.
TWideStringList DropItemsOf(const std::wstring &folder, const TWideStringList &items) {
  TWideStringList names;
  int drops = 0;
  const DropTargetPtr target = MakeWideDropTarget();
  target->OnDrop = [&](TMyWideDropTarget &, TWideStringList dropped) {
    names = std::move(dropped);
    ++drops;
  };
  test::TestDataObject data(test::Items(test::ItemListBytes(folder, items)));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(&data, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(target->Drop(&data, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(drops, 1);
  return names;
}

// The desktop moves after the shell first looked it up (the user moves it, or
// another program of the session does): the shell still resolves against the
// desktop it found first while a fresh look-up names the new one. The dropped
// items keep their own paths: not a name cut at the wrong place, not the
// parent folder for a short name, not a path inside the other desktop.
TEST(DragDropDesktop, ItemsOfAFolderKeepTheirPathsWhenTheDesktopMoves) {
  test::TempFolder folder;
  const std::wstring base = folder.WidePath();
  const TWideStringList items = {base + L"a.txt", base + L"important.docx",
                                 base + L"decoy\xFF3C\xFF0E\xFF0E\xFF3Cimportant.docx"};
  for (const std::wstring &item : items)
    test::WriteWideFileText(item, "x");
  const std::wstring parent = base.substr(0, base.size() - 1);
  ASSERT_EQ(DropItemsOf(parent, items), items) << "before the desktop moves";

  test::TempFolder moved; // a path of another length than the first desktop's
  const std::wstring movedBase = moved.WidePath();
  DesktopRedirect redirect(movedBase.substr(0, movedBase.size() - 1));
  wchar_t shown[MAX_PATH + 1] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, shown, CSIDL_DESKTOP, FALSE));
  ASSERT_EQ(std::wstring(shown) + L"\\", movedBase) << "a fresh look-up names the moved desktop";
  EXPECT_EQ(DropItemsOf(parent, items), items) << "after the desktop moved";
}

} // namespace
} // namespace vanix
