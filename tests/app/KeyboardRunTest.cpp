// vanix.exe without a mouse: real key events (SendInput) go to its window as
// the foreground window, and the test sends the window no message to drive
// it (it only reads what the window shows). And what a screen reader hears,
// read back through the system's accessibility interfaces from this process.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "VanixStartFixture.h"
#include "WindowWorkGate.h"
#include "support/FileFixtures.h"
#include "support/GuiDriver.h"
#include "support/TempFolder.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

using Microsoft::WRL::ComPtr;
using test::Instance;
using test::WaitFor;

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// One key with modifiers held, as a user presses it.
void Press(WORD key, std::initializer_list<WORD> modifiers = {}) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers)
    inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
    inputs.push_back(KeyInput(*modifier, true));
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Characters typed on the keyboard's keys, with Shift where the layout needs it.
void Type(const std::wstring &text) {
  for (wchar_t c : text) {
    const SHORT key = ::VkKeyScanW(c);
    ASSERT_NE(key, -1) << "no key for " << static_cast<int>(c);
    if (key & 0x100)
      Press(LOBYTE(key), {VK_SHIFT});
    else
      Press(LOBYTE(key));
  }
}

// The window that has the keyboard in the thread of `window`.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info))
    return nullptr;
  return info.hwndFocus;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// A control's text as it is now (an edit box's typed text too: the system
// carries this one reading message across the process boundary).
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000, &length);
  return std::wstring(text, std::min<DWORD_PTR>(length, 511));
}

// A shown modal box or dialog of the process.
HWND ShownDialogOf(HWND mainWindow) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(mainWindow, &process);
  return test::TopLevelWindowOf(process, L"#32770", true);
}

// The texts of a box's static controls, joined.
std::wstring BoxText(HWND box) {
  std::wstring text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == L"Static")
      text += TextOf(child);
  return text;
}

HWND ChildOfClass(HWND parent, const wchar_t *className, const wchar_t *text = nullptr) {
  return ::FindWindowExW(parent, nullptr, className, text);
}

class KeyboardRun : public test::VanixStart {
protected:
  // The window in front with the keyboard, as a user who just started it has.
  HWND InFront(Instance &vanix) {
    // The log a window of an earlier test left may already hold the line the
    // start waits for: the window itself is waited for here.
    HWND window = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (window = vanix.Window()) != nullptr && ::IsWindowVisible(window); }));
    if (::GetForegroundWindow() != window)
      ::SetForegroundWindow(window);
    EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == window && FocusOf(window) != nullptr; }));
    return window;
  }
};

// Add a folder, remove a row, Delete, answer the question, close "Done !":
// all with the keyboard.
TEST_F(KeyboardRun, AFolderRunFromTheKeyboardAlone) {
  const std::wstring chosen = folder_.WidePath() + L"To erase";
  test::CreateWideFolder(chosen);
  for (const wchar_t *name : {L"\\a.txt", L"\\b.txt", L"\\c.txt"})
    test::WriteWideFileText(chosen + name, "secret");
  Instance &vanix = StartAndWait({});
  const HWND window = InFront(vanix);
  const HWND list = vanix.List();
  const HWND deleteButton = ChildOfClass(window, L"Button", L"Delete");
  const HWND cleanDisk = ChildOfClass(window, L"Button", L"Clean Disk");
  ASSERT_TRUE(list && deleteButton && cleanDisk);
  EXPECT_TRUE(WaitFor([&] { return FocusOf(window) == list; })) << "the keyboard starts in the list";

  // Ctrl+Shift+O: the folder picker; the folder's name typed, Enter.
  Press('O', {VK_CONTROL, VK_SHIFT});
  HWND picker = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (picker = ShownDialogOf(window)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return ClassOf(FocusOf(picker)) == L"Edit"; }))
      << "the name box has the keyboard";
  Type(chosen);
  ASSERT_TRUE(WaitFor([&] { return TextOf(FocusOf(picker)) == chosen; }));
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return vanix.Files().size() == 3 && ::IsWindowEnabled(deleteButton); }));

  // Tab order: the list, Delete, the header's Clean Disk, the list again,
  // where the keyboard shows on the first row.
  ASSERT_TRUE(WaitFor([&] { return FocusOf(window) == list; }));
  const HWND order[] = {deleteButton, cleanDisk, list};
  for (HWND next : order) {
    Press(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return FocusOf(window) == next; })) << WideToUtf8(TextOf(next));
  }
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0) << "a visible focus in the list";

  // Down to the second row, Del: that row goes.
  Press(VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return ListView_GetNextItem(list, -1, LVNI_SELECTED) == 1; }));
  Press(VK_DELETE);
  ASSERT_TRUE(WaitFor([&] { return vanix.Files().size() == 2; }));
  EXPECT_EQ(vanix.Files(), (std::vector<std::wstring>{chosen + L"\\a.txt", chosen + L"\\c.txt"}));
  EXPECT_GE(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0) << "the keyboard stays in the list";

  // Ctrl+D: the question, No by default; Y answers Yes.
  Press('D', {VK_CONTROL});
  HWND question = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (question = ShownDialogOf(window)) != nullptr; }));
  EXPECT_EQ(BoxText(question), L"Erase 2 files in 1 folder? This cannot be undone.");
  Press('Y');
  HWND done = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    done = ShownDialogOf(window);
    return done && done != question && BoxText(done) == L"Done !";
  }));
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return ShownDialogOf(window) == nullptr; }));

  EXPECT_EQ(test::WideNames(chosen), std::vector<std::wstring>{L"b.txt"}) << "the removed row's file stays";
  EXPECT_EQ(TextOf(ChildOfClass(window, L"Static")), L"2 files processed, 2 erased");
  EXPECT_TRUE(vanix.Running());
}

// The accessible object of a control, as a screen reader gets it.
ComPtr<IAccessible> AccessibleOf(HWND control) {
  ComPtr<IAccessible> object;
  ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_PPV_ARGS(&object));
  return object;
}

std::wstring Said(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, BSTR *), IAccessible *object) {
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (!object || FAILED((object->*property)(self, &text)) || !text)
    return L"(nothing)";
  std::wstring said(text, ::SysStringLen(text));
  ::SysFreeString(text);
  return said;
}

long RoleOf(IAccessible *object) {
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  if (!object || FAILED(object->get_accRole(self, &role)) || role.vt != VT_I4)
    return -1;
  return role.lVal;
}

// Status-line changes as a reader is told of them.
std::vector<HWND> gNamesChanged;

void CALLBACK NameChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT && child == CHILDID_SELF)
    gNamesChanged.push_back(window);
}

TEST_F(KeyboardRun, ScreenReadersHearTheButtonsTheProgressAndTheStatusLine) {
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  const std::wstring file = MakeFile("read-aloud.txt");
  Instance &vanix = StartAndWait({file});
  const HWND window = InFront(vanix);
  const HWND deleteButton = ChildOfClass(window, L"Button", L"Delete");
  const HWND cleanDisk = ChildOfClass(window, L"Button", L"Clean Disk");
  const HWND bar = ChildOfClass(window, PROGRESS_CLASSW);
  const HWND status = ChildOfClass(window, L"Static");
  ASSERT_TRUE(deleteButton && cleanDisk && bar && status);

  struct Case {
    HWND control;
    std::wstring name;
    long role;
  };
  const Case cases[] = {
      {deleteButton, L"Delete", 0},
      {cleanDisk, L"Clean Disk", 0},
      {bar, L"Erase progress", ROLE_SYSTEM_PROGRESSBAR},
  };
  for (const Case &c : cases) {
    const ComPtr<IAccessible> object = AccessibleOf(c.control);
    ASSERT_TRUE(object) << WideToUtf8(c.name);
    EXPECT_EQ(Said(&IAccessible::get_accName, object.Get()), c.name);
    if (c.role != 0) { // Wine's standard objects call every button a client area
      EXPECT_EQ(RoleOf(object.Get()), c.role) << WideToUtf8(c.name);
    }
  }
  EXPECT_EQ(Said(&IAccessible::get_accValue, AccessibleOf(bar).Get()), L"0%");

  // The run's end is announced on the status line, which reads as its text.
  const DWORD process = [&] {
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    return id;
  }();
  const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                               NameChanged, process, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  gNamesChanged.clear();
  Press('D', {VK_CONTROL});
  HWND done = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (done = ShownDialogOf(window)) != nullptr && BoxText(done) == L"Done !"; }));
  EXPECT_TRUE(WaitFor([&] { return std::count(gNamesChanged.begin(), gNamesChanged.end(), status) > 0; }))
      << "the status line's change is announced";
  ::UnhookWinEvent(hook);
  EXPECT_EQ(Said(&IAccessible::get_accName, AccessibleOf(status).Get()), L"1 file processed, 1 erased");
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return ShownDialogOf(window) == nullptr; }));
  EXPECT_EQ(Said(&IAccessible::get_accValue, AccessibleOf(bar).Get()), L"0%");
  ::CoUninitialize();
}

// What a reader hears of the progress while a run is under way, not only at
// rest: the window's own worker is held after the first pass of the first of
// two files, and the bar then says how far the run is.
class ProgressDuringARun : public test::MainWindowFixture {
protected:
  test::BoxAnswerer boxes_; // "Done !"
};

TEST_F(ProgressDuringARun, TheProgressBarSaysHowFarTheRunIs) {
  test::StartQuietWindow(dlg_);
  test::TempFolder folder;
  for (const char *name : {"one.bin", "two.bin"}) {
    test::WriteFileBytes(folder / name, std::vector<std::uint8_t>(200000, 'x'));
    dlg_->AddFile(AnsiToWide(folder / name));
  }
  test::WindowWorkGate gate(*dlg_, EraseStep::Pass);
  ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0);
  ASSERT_TRUE(gate.WaitUntilHeld());
  const HWND bar = dlg_->ProgressBar();
  std::wstring said;
  // The bar follows the worker on the window's timer.
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        said = Said(&IAccessible::get_accValue, AccessibleOf(bar).Get());
        return said != L"0%";
      },
      20000))
      << "the bar stays at " << WideToUtf8(said) << " while the run is under way";
  ASSERT_FALSE(said.empty());
  ASSERT_EQ(said.back(), L'%') << WideToUtf8(said);
  const int percent = std::stoi(said);
  // One pass of the first of two files: a sixth of the bytes to write.
  EXPECT_GT(percent, 0) << WideToUtf8(said);
  EXPECT_LT(percent, 50) << WideToUtf8(said);
  const auto position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
  const auto range = static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  ASSERT_GT(range, 0);
  EXPECT_EQ(percent, position * 100 / range) << "what is heard is what the bar shows";
  gate.Release();
  ASSERT_TRUE(test::PumpUntil([&] { return !dlg_->TimerOn() && boxes_.Count() == 1; }));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  EXPECT_EQ(Said(&IAccessible::get_accValue, AccessibleOf(bar).Get()), L"0%") << "at rest again";
}

} // namespace
} // namespace vanix
