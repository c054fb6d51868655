// The drop target against the real OLE and shell under Wine: a test window,
// data objects of the test's own, direct calls of the drag operations, real
// registrations and a real drag loop (DoDragDrop) onto the window.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <map>
#include <memory>

#include "shell/Handles.h"
#include "wingui/U_DragDrop.h"
#include "shell/WidePath.h"
#include "support/HostileNames.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"
#include "DropTestData.h"

namespace vanix {
namespace {

using test::Bytes;
using test::Files;
using test::ItemListBytes;
using test::Items;
using test::TempFolder;
using test::TestDataObject;

class DragDrop : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitializeOleOnce(); }
  void SetUp() override {
    target_ = MakeWideDropTarget();
    target_->OnDrop = [this](TMyWideDropTarget &sender, TWideStringList names) {
      EXPECT_EQ(&sender, target_.Get());
      names_.insert(names_.end(), names.begin(), names.end());
      ++drops_;
    };
    target_->OnDragOver = [this](TMyWideDropTarget &, LONG x, LONG y) { dragOvers_.push_back({x, y}); };
  }

  // One drag as the platform runs it: enter, over, drop. Answers DragEnter's
  // result.
  HRESULT DragAndDrop(std::map<CLIPFORMAT, Bytes> formats) {
    TestDataObject data(std::move(formats));
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    const HRESULT entered = target_->DragEnter(&data, MK_LBUTTON, POINTL{10, 20}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE)); // left as it came in
    if (entered != S_OK)
      return entered;
    EXPECT_EQ(target_->DragOver(MK_LBUTTON, POINTL{11, 21}, &effect), S_OK);
    EXPECT_EQ(target_->Drop(&data, 0, POINTL{11, 21}, &effect), S_OK);
    return entered;
  }

  TWideStringList names_; // every drop's names, one after another
  DropTargetPtr target_;
  int drops_ = 0;
  std::vector<POINT> dragOvers_;
};

TEST_F(DragDrop, FileDropEntriesAreAbsoluteAndKeepEveryUnit) {
  // A source's relative name would be resolved in this program's folder, not
  // the source's: it is no entry. ".." goes before the "\\?\" form meets it.
  TWideStringList dropped = {L"relative.txt", L"\\rooted.txt", L"C:notes.txt", L"C:\\a\\..\\b.txt"};
  TWideStringList expected = {L"C:\\b.txt"};
  for (const test::HostileName &hostile : test::HostileNames()) {
    dropped.push_back(L"C:\\x\\" + hostile.name);
    expected.push_back(L"C:\\x\\" + hostile.name);
  }
  const std::wstring longPath = L"C:\\" + test::LongRelativePath(L"C:\\");
  dropped.push_back(longPath);
  expected.push_back(longPath);
  ASSERT_EQ(DragAndDrop(Files(dropped)), S_OK);
  EXPECT_EQ(names_, expected);
  EXPECT_EQ(drops_, 1);
  names_.clear();
  ASSERT_EQ(DragAndDrop(Files({L"relative.txt"})), S_OK);
  EXPECT_TRUE(names_.empty());
  EXPECT_EQ(drops_, 2) << "a drop that named an item still calls back";
}

TEST_F(DragDrop, ItemListKeepsEveryUnitOfRealNames) {
  TempFolder folder;
  const std::wstring base = folder.WidePath();
  TWideStringList items;
  for (const test::HostileName &hostile : test::HostileNames()) {
    // Wine's shell parses no name ending in a dot or a space into an item
    // list, so such items cannot be made here (the file-drop format has them).
    if (hostile.name.back() == L'.' || hostile.name.back() == L' ')
      continue;
    test::WriteWideFileText(base + hostile.name, "x");
    items.push_back(base + hostile.name);
  }
  ASSERT_EQ(DragAndDrop(Items(ItemListBytes(base.substr(0, base.size() - 1), items))), S_OK);
  EXPECT_EQ(names_, items);
  // A path past MAX_PATH cannot be made into an item list here: Wine's shell
  // parses no such name (the file-drop test above carries one).
}

// What each offered format adds to the names already listed: the file-drop
// list in its order, the item list joined to its folder, the file drop when
// both come, nothing (and no event) when there is no name or no format.
TEST_F(DragDrop, EachFormatAddsItsNamesAfterTheListed) {
  TempFolder folder;
  test::WriteFileText(folder / "one.txt", "1");
  test::WriteFileText(folder / "two words.txt", "2");
  test::WriteFileText(folder / "item.txt", "x");
  ASSERT_TRUE(::CreateDirectoryA((folder / "sub").c_str(), nullptr));
  const std::wstring base = folder.WidePath(); // ends with a backslash
  const std::wstring parent = base.substr(0, base.size() - 1);
  auto bothFormats = Files({L"C:\\from-file-drop.txt"});
  bothFormats.merge(Items(ItemListBytes(base, {base + L"item.txt"})));
  struct Case {
    const char *what;
    std::map<CLIPFORMAT, Bytes> formats;
    HRESULT entered;
    bool fileDrop;
    TWideStringList added;
    int drops;
  };
  const Case cases[] = {
      {"file drop",
       Files({L"C:\\b.txt", L"C:\\Some Folder", L"C:\\a \x00E9t\x00E9.txt"}),
       S_OK,
       true,
       {L"C:\\b.txt", L"C:\\Some Folder", L"C:\\a \x00E9t\x00E9.txt"},
       1},
      {"item list from a folder",
       Items(ItemListBytes(parent, {base + L"two words.txt", base + L"sub", base + L"one.txt"})),
       S_OK,
       false,
       {base + L"two words.txt", base + L"sub", base + L"one.txt"},
       1},
      {"both formats: the file drop", bothFormats, S_OK, true, {L"C:\\from-file-drop.txt"}, 1},
      {"item list without names", Items(ItemListBytes(L"C:\\", {})), S_OK, false, {}, 0},
      {"text only", {{CF_TEXT, Bytes{'a', 0}}}, E_FAIL, false, {}, 0},
      {"no format", {}, E_FAIL, false, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    names_ = {L"kept"};
    drops_ = 0;
    dragOvers_.clear();
    ASSERT_EQ(DragAndDrop(c.formats), c.entered);
    EXPECT_EQ(target_->HasFileDrop, c.fileDrop);
    TWideStringList expected = {L"kept"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(names_, expected);
    EXPECT_EQ(drops_, c.drops);
    if (c.entered == S_OK) {
      ASSERT_EQ(dragOvers_.size(), 1u);
      EXPECT_EQ(dragOvers_[0].x, 11);
      EXPECT_EQ(dragOvers_[0].y, 21);
    }
  }
  // An empty file list adds nothing either. (Wine counts it as one empty
  // name, so whether the event comes is the platform's count to decide.)
  names_.clear();
  ASSERT_EQ(DragAndDrop(Files({})), S_OK);
  EXPECT_TRUE(names_.empty());
}

TEST_F(DragDrop, DragOverAnswersCopyOnlyWhenTheSourceAllowsIt) {
  struct Case {
    DWORD in, out;
    bool called;
  };
  const Case cases[] = {
      {DROPEFFECT_COPY, DROPEFFECT_COPY, true},
      {DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_COPY, true},
      {DROPEFFECT_MOVE, DROPEFFECT_NONE, false},
      {DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_NONE, false},
      {DROPEFFECT_NONE, DROPEFFECT_NONE, false},
  };
  for (const Case &c : cases) {
    dragOvers_.clear();
    DWORD effect = c.in;
    EXPECT_EQ(target_->DragOver(0, POINTL{1, 2}, &effect), S_OK);
    EXPECT_EQ(effect, c.out) << c.in;
    EXPECT_EQ(dragOvers_.size(), c.called ? 1u : 0u) << c.in;
  }
  target_->OnDragOver = nullptr;
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target_->DragOver(0, POINTL{1, 2}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(target_->DragLeave(), S_OK);
}

TEST_F(DragDrop, ItemListFromADriveRootHasNoDoubleBackslash) {
  const std::wstring name = L"C:\\vanix-drop-root-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  KernelHandle created(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(created);
  created.reset();
  ASSERT_EQ(DragAndDrop(Items(ItemListBytes(L"C:\\", {name}))), S_OK);
  ::DeleteFileW(name.c_str());
  EXPECT_EQ(names_, TWideStringList{name});
}

TEST_F(DragDrop, MalformedItemListNamesNothing) {
  TempFolder folder;
  test::WriteFileText(folder / "one.txt", "1");
  const std::wstring base = folder.WidePath();
  Bytes good = ItemListBytes(base.substr(0, base.size() - 1), {base + L"one.txt"});
  struct Case {
    const char *what;
    Bytes bytes;
  };
  Bytes hugeCount = good;
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  Bytes offsetOutside = good;
  offsetOutside[8] = offsetOutside[9] = offsetOutside[10] = 0x7F;
  const Case cases[] = {
      {"count outside the block", hugeCount},
      {"item offset outside the block", offsetOutside},
      {"cut block", Bytes(good.begin(), good.begin() + 6)},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(DragAndDrop(Items(c.bytes)), S_OK) << c.what;
    EXPECT_TRUE(names_.empty()) << c.what;
    EXPECT_EQ(drops_, 0) << c.what;
  }
}

// A window of this thread to register targets on; shown, so that a real drag
// loop finds it under the cursor.
class WindowFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InitializeOleOnce();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VanixDropTest";
    ::RegisterClassW(&windowClass);
  }
  void SetUp() override {
    window_ = ::CreateWindowExW(WS_EX_TOPMOST, L"VanixDropTest", L"drop here", WS_POPUP | WS_VISIBLE, 100,
                                100, 300, 200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    RevokeWideDropTarget(window_);
    ::DestroyWindow(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(WindowFixture, RegistrationLifecycle) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  TMyWideDropTarget *first = RegisterWideDropTarget(
      window_, [alive](TMyWideDropTarget &, TWideStringList) {}, nullptr);
  alive.reset();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->HasFileDrop);
  EXPECT_FALSE(watch.expired()); // the registration keeps the target
  // A window takes one registration: the second target is not kept.
  EXPECT_EQ(RegisterWideDropTarget(window_, nullptr, nullptr), nullptr);
  RevokeWideDropTarget(window_);
  EXPECT_TRUE(watch.expired()); // revoking released the only reference
  EXPECT_NE(RegisterWideDropTarget(window_, nullptr, nullptr), nullptr);
  // A window that does not exist cannot take one.
  EXPECT_EQ(RegisterWideDropTarget(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowFixture, RealDragLoopDropsOntoTheRegisteredWindow) {
  TWideStringList names;
  int drops = 0;
  int overs = 0;
  ASSERT_NE(RegisterWideDropTarget(
                window_,
                [&](TMyWideDropTarget &, TWideStringList dropped) {
                  names.insert(names.end(), dropped.begin(), dropped.end());
                  ++drops;
                },
                [&](TMyWideDropTarget &, LONG, LONG) { ++overs; }),
            nullptr);
  ASSERT_TRUE(::SetCursorPos(250, 200));
  struct Case {
    const char *what;
    std::map<CLIPFORMAT, Bytes> formats;
    DWORD allowed;
    bool copies;
    TWideStringList names;
    int drops;
  };
  TempFolder folder;
  test::WriteFileText(folder / "listed.txt", "1");
  const std::wstring base = folder.WidePath();
  const Case cases[] = {
      {"file drop",
       Files({L"C:\\x.txt", L"C:\\y.txt"}),
       DROPEFFECT_COPY | DROPEFFECT_MOVE,
       DROPEFFECT_COPY,
       {L"C:\\x.txt", L"C:\\y.txt"},
       1},
      {"item list",
       Items(ItemListBytes(base.substr(0, base.size() - 1), {base + L"listed.txt"})),
       DROPEFFECT_COPY,
       DROPEFFECT_COPY,
       {base + L"listed.txt"},
       1},
      {"source without copy", Files({L"C:\\z.txt"}), DROPEFFECT_MOVE, false, {}, 0},
  };
  for (const Case &c : cases) {
    names.clear();
    drops = 0;
    overs = 0;
    TestDataObject data(c.formats);
    test::TestDropSource source;
    DWORD effect = 0xFF;
    EXPECT_EQ(::DoDragDrop(&data, &source, c.allowed, &effect), DRAGDROP_S_DROP) << c.what;
    // Drop leaves the effect as the loop passed it in: the allowed effects.
    EXPECT_EQ(effect, c.copies ? c.allowed : DWORD(DROPEFFECT_NONE)) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(drops, c.drops) << c.what;
    EXPECT_EQ(overs > 0, c.copies) << c.what;
  }
}

} // namespace
} // namespace vanix
