// vanix.exe itself under Wine: starts with a file, a folder and the command
// words, the Explorer verb they write, later starts handing their arguments
// to the running instance (also several at once), a real OLE drop into the
// running window, and what the screen shows of its windows at two DPIs.
// Each test runs its own copy of the program, so that its instance is its
// own.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "DropTestData.h"
#include "VanixStartFixture.h"
#include "app/ExplorerVerb.h"
#include "dialogs/U_about.h"
#include "resource.h"
#include "shell/CommandLineQuoting.h"
#include "app/SingleInstance.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "support/HostileNames.h"
#include "support/FileFixtures.h"
#include "support/RemoteListView.h"
#include "support/ScreenCapture.h"
#include "support/GuiDriver.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::TempFolder;

using test::BuiltProgram;
using test::CommandLineOf;
using test::Instance;
using test::kLimitMs;
using test::ReadText;
using test::VanixStart;
using test::WaitFor;

// A visible window of the process, of the class, owned by owner.
struct OwnedSearch {
  HWND owner;
  std::wstring className;
  HWND found;
};

BOOL CALLBACK MatchOwnedWindow(HWND window, LPARAM param) {
  auto &search = *reinterpret_cast<OwnedSearch *>(param);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (!::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER) != search.owner || name != search.className)
    return TRUE;
  search.found = window;
  return FALSE;
}

HWND VisibleOwnedWindow(HWND owner, const std::wstring &className) {
  OwnedSearch search{owner, className, nullptr};
  ::EnumWindows(MatchOwnedWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What the screen shows over the window's client area has been painted: an
// area nobody paints stays one flat colour, a painted
// one shows its texts on the background colour of dialogs.
bool LooksPainted(HWND window) {
  const test::ScreenPixels pixels = test::CaptureClientArea(window);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const std::uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
  return pixels.rgb.size() >= 400 && pixels.ColourCount() > 2 &&
         std::find(pixels.rgb.begin(), pixels.rgb.end(), faceRgb) != pixels.rgb.end();
}

// The DPI that processes started from now on take as the screen's (Wine
// reads it once at each process start); the earlier value comes back at the
// end.
class ScreenDpiForNewProcesses {
public:
  explicit ScreenDpiForNewProcesses(DWORD dpi) {
    HKEY raw = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &raw,
                      nullptr);
    key_.reset(raw);
    DWORD size = sizeof previous_;
    hadValue_ = ::RegQueryValueExW(key_.get(), kValue, nullptr, nullptr, reinterpret_cast<BYTE *>(&previous_),
                                   &size) == ERROR_SUCCESS;
    ::RegSetValueExW(key_.get(), kValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dpi), sizeof dpi);
  }
  ~ScreenDpiForNewProcesses() { Restore(); }
  ScreenDpiForNewProcesses(const ScreenDpiForNewProcesses &) = delete;
  ScreenDpiForNewProcesses &operator=(const ScreenDpiForNewProcesses &) = delete;
  // As soon as the process in question has its window, for the processes of
  // other tests.
  void Restore() {
    if (!key_)
      return;
    if (hadValue_)
      ::RegSetValueExW(key_.get(), kValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&previous_),
                       sizeof previous_);
    else
      ::RegDeleteValueW(key_.get(), kValue);
    key_.reset();
  }

private:
  static constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
  static constexpr wchar_t kValue[] = L"LogPixels";
  RegistryKeyHandle key_;
  DWORD previous_ = 0;
  bool hadValue_ = false;
};

// The command an Explorer verb runs; empty when the verb is not there.
std::wstring VerbCommand(const wchar_t *commandKey) {
  wchar_t command[1024] = {};
  DWORD size = sizeof command;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, commandKey, nullptr, RRF_RT_REG_SZ, nullptr, command, &size) !=
      ERROR_SUCCESS)
    return {};
  return command;
}

TEST_F(VanixStart, EveryFileArgumentIsListedAndLogged) {
  const std::wstring file = MakeFile("first file.txt");
  const std::wstring second = MakeFile("second.txt");
  // "Y:notes.txt." needs drive Y:'s own current folder, and the system's
  // answer would drop the dot: it is refused, not guessed.
  Instance &instance = StartAndWait({file, L"no such file.txt", L"Y:notes.txt.", second});
  ASSERT_TRUE(WaitFor([&] { return instance.Files().size() == 2; }));
  EXPECT_EQ(instance.Files(), (std::vector<std::wstring>{file, second}));
  EXPECT_NE(LogText().find("File added (command line) : " + folder_.Path() + "first file.txt"),
            std::string::npos);
  EXPECT_NE(LogText().find("File added (command line) : " + folder_.Path() + "second.txt"),
            std::string::npos);
  EXPECT_NE(LogText().find("Path ignored (command line, cannot be made absolute) : Y:notes.txt."),
            std::string::npos);
  EXPECT_TRUE(instance.Running());
}

TEST_F(VanixStart, RelativeArgumentsNameFilesInTheFolderOfTheStartThatGaveThem) {
  // The same names in two folders: each start means its own folder's.
  const std::wstring one = folder_.WidePath() + L"one";
  const std::wstring two = folder_.WidePath() + L"two";
  for (const std::wstring &where : {one, two}) {
    test::CreateWideFolder(where);
    for (const wchar_t *name : {L"notes.txt", L"first.txt"})
      test::WriteWideFileText(where + L"\\" + name, "data");
  }
  Instance &running = StartAndWait({L"first.txt"}, one);
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == 1; }));
  EXPECT_EQ(running.Files(), std::vector<std::wstring>{one + L"\\first.txt"});
  Instance &later = Start({L"notes.txt", L"..\\two\\.\\first.txt"}, two);
  EXPECT_EQ(later.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(running.Files(),
            (std::vector<std::wstring>{one + L"\\first.txt", two + L"\\notes.txt", two + L"\\first.txt"}));
  EXPECT_NE(LogText().find("File added (remote command line) : " + WideToUtf8(two) + "\\notes.txt"),
            std::string::npos);
}

TEST_F(VanixStart, TheRunningInstanceRefusesRelativePaths) {
  // Whatever folder it would be resolved in, it is not the sender's.
  MakeFile("notes.txt");
  Instance &running = StartAndWait({}, folder_.WidePath());
  const std::wstring previous = CurrentFolder();
  ASSERT_TRUE(::SetCurrentDirectoryW(folder_.WidePath().c_str()));
  const bool accepted = SendHandOver(running.Window(), {L"notes.txt", L"", L"C:notes.txt", L"\\notes.txt"});
  ::SetCurrentDirectoryW(previous.c_str());
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(running.Files().empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("Path ignored (remote command line, not absolute) : notes.txt"), std::string::npos);
  EXPECT_NE(log.find("Path ignored (remote command line, not absolute) : C:notes.txt"), std::string::npos);
  EXPECT_EQ(log.find("File added (remote command line)"), std::string::npos);
}

TEST_F(VanixStart, CraftedNamesArriveExactlyAndTheirLookAlikesStayOut) {
  // Given relative (in the folder the program starts in) and absolute.
  const std::wstring base = folder_.WidePath();
  std::vector<std::wstring> arguments, expected, onDisk;
  for (const test::HostileName &hostile : test::HostileNames()) {
    test::WriteWideFileText(base + hostile.name, "secret");
    if (!hostile.lookAlike.empty())
      test::WriteWideFileText(base + hostile.lookAlike, "keep");
    arguments.push_back(arguments.size() % 2 ? base + hostile.name : hostile.name);
    expected.push_back(base + hostile.name);
  }
  const std::wstring longRelative = test::LongRelativePath(base);
  const std::wstring longFolder = WideFolderOf(base + longRelative);
  for (std::size_t at = base.size(); at < longFolder.size(); at = longFolder.find(L'\\', at) + 1)
    test::CreateWideFolder(longFolder.substr(0, longFolder.find(L'\\', at)));
  test::WriteWideFileText(base + longRelative, "secret");
  arguments.push_back(longRelative);
  expected.push_back(base + longRelative);
  ASSERT_GT(expected.back().size(), 300u);
  const std::vector<std::wstring> namesBefore = test::WideNames(base);

  Instance &running = StartAndWait(arguments, base);
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == expected.size(); }));
  EXPECT_EQ(running.Files(), expected);
  const std::string log = LogText();
  for (const std::wstring &path : expected)
    EXPECT_NE(log.find("File added (command line) : " + WideToUtf8(path) + "\r\n"), std::string::npos)
        << WideToUtf8(path);
  // Listing touched nothing; every listed name is one the disk holds.
  EXPECT_EQ(test::WideNames(base), namesBefore);
  for (const test::HostileName &hostile : test::HostileNames())
    EXPECT_EQ(std::count(namesBefore.begin(), namesBefore.end(), hostile.name), 1)
        << WideToUtf8(hostile.name);
}

TEST_F(VanixStart, TheExplorerVerbsCommandHandsOverTheExactName) {
  Instance &registering = Start({L"register"});
  ASSERT_EQ(registering.WaitForExit(), std::optional<DWORD>(0));
  const std::wstring verb = VerbCommand(kExplorerVerbCommandKey);
  ASSERT_FALSE(verb.empty());
  const std::size_t placeholder = verb.find(L"%1");
  ASSERT_NE(placeholder, std::wstring::npos);
  // The shell starts the command once per file, in a folder of its own.
  Instance &running = StartAndWait({}, L"C:\\");
  std::vector<std::wstring> expected;
  for (const test::HostileName &hostile : test::HostileNames()) {
    const std::wstring path = folder_.WidePath() + hostile.name;
    test::WriteWideFileText(path, "secret");
    if (!hostile.lookAlike.empty())
      test::WriteWideFileText(folder_.WidePath() + hostile.lookAlike, "keep");
    std::wstring commandLine = verb;
    commandLine.replace(placeholder, 2, path);
    Instance &later = Started(std::make_unique<Instance>(commandLine, L"C:\\windows"));
    EXPECT_EQ(later.WaitForExit(), std::optional<DWORD>(0)) << WideToUtf8(path);
    expected.push_back(path);
    EXPECT_EQ(running.Files(), expected);
  }
}

TEST_F(VanixStart, TheProgramDeclaresItselfAwareOfLongPaths) {
  ModuleHandle module(::LoadLibraryExW(program_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module);
  HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
  ASSERT_TRUE(found);
  const auto *bytes = static_cast<const char *>(::LockResource(::LoadResource(module.get(), found)));
  const std::string manifest(bytes, ::SizeofResource(module.get(), found));
  EXPECT_NE(
      manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                    "</longPathAware>"),
      std::string::npos);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos); // kept
}

TEST_F(VanixStart, AFolderAddsEveryFileInsideItAndAnotherWordAddsNothing) {
  for (const std::wstring &argument : {std::wstring(L"Register"), std::wstring(L"REGISTER")}) {
    Instance &instance = StartAndWait({argument});
    EXPECT_TRUE(instance.Running());
    EXPECT_TRUE(instance.Files().empty());
    instance.Close();
  }
  wchar_t value[8];
  DWORD size = sizeof value;
  EXPECT_NE(::RegGetValueW(HKEY_CLASSES_ROOT, kExplorerVerbKey, nullptr, RRF_RT_ANY, nullptr, value, &size),
            ERROR_SUCCESS);

  // A folder on the command line, then one handed over by a later start
  // (relative to that start's folder): their files, folder by folder.
  const std::wstring first = folder_.WidePath() + L"first";
  const std::wstring second = folder_.WidePath() + L"second";
  for (const std::wstring &folder : {first, second, second + L"\\inner"})
    test::CreateWideFolder(folder);
  for (const std::wstring &file : {first + L"\\b.txt", first + L"\\a.txt", second + L"\\inner\\c.txt"})
    test::WriteWideFileText(file, "data");
  Instance &running = StartAndWait({first});
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == 2; }));
  Instance &later = Start({L"second"}, folder_.WidePath());
  EXPECT_EQ(later.WaitForExit(), std::optional<DWORD>(0));
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == 3; }));
  EXPECT_EQ(running.Files(),
            (std::vector<std::wstring>{first + L"\\a.txt", first + L"\\b.txt", second + L"\\inner\\c.txt"}));
  EXPECT_NE(LogText().find("Folder added : " + WideToUtf8(second)), std::string::npos);
}

TEST_F(VanixStart, RegisterTwiceThenUnregister) {
  HKEY raw = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, kLegacyExplorerVerbKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &raw, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(raw);
  for (int run = 0; run < 2; ++run) {
    Instance &instance = Start({L"register"});
    EXPECT_EQ(instance.WaitForExit(), std::optional<DWORD>(0));
  }
  // The program's folder has a blank: the quotes keep the path whole.
  EXPECT_EQ(VerbCommand(kExplorerVerbCommandKey), L"\"" + program_ + L"\" \"%1\"");
  EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, kLegacyExplorerVerbKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
  // Folders have the verb too.
  EXPECT_EQ(VerbCommand(kFolderVerbCommandKey), L"\"" + program_ + L"\" \"%1\"");

  Instance &instance = Start({L"unregister"});
  EXPECT_EQ(instance.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, kExplorerVerbKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
  EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, kFolderVerbKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
}

TEST_F(VanixStart, ALaterStartHandsOverAllItsArgumentsAndEnds) {
  const std::wstring first = MakeFile("a.txt");
  const std::wstring second = MakeFile("b with blank.txt");
  const std::wstring third = MakeFile("c.txt");
  Instance &running = StartAndWait({first});
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == 1; }));
  Instance &later = Start({second, L"register", third});
  EXPECT_EQ(later.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(later.Window(), nullptr);
  EXPECT_EQ(running.Files(), (std::vector<std::wstring>{first, second, third}));
  const std::string log = LogText();
  EXPECT_NE(log.find("File added (remote command line) : " + folder_.Path() + "b with blank.txt"),
            std::string::npos);
  EXPECT_NE(log.find("File added (remote command line) : " + folder_.Path() + "c.txt"), std::string::npos);
  EXPECT_EQ(log.find("File added (remote command line) : register"), std::string::npos);
  wchar_t value[8];
  DWORD size = sizeof value;
  EXPECT_NE(::RegGetValueW(HKEY_CLASSES_ROOT, kExplorerVerbKey, nullptr, RRF_RT_ANY, nullptr, value, &size),
            ERROR_SUCCESS); // "register" handed over does nothing
}

TEST_F(VanixStart, SeveralStartsAtOnceEndWithOneInstanceHoldingEveryFile) {
  constexpr int kStarts = 5;
  std::vector<std::wstring> files;
  for (int index = 0; index < kStarts; ++index)
    files.push_back(MakeFile("file" + std::to_string(index) + ".txt"));
  for (const std::wstring &file : files)
    Start({file});
  // All but one end by themselves with exit code 0.
  ASSERT_TRUE(WaitFor([&] {
    return std::count_if(instances_.begin(), instances_.end(), [](auto &i) { return i->Running(); }) <= 1 &&
           std::any_of(instances_.begin(), instances_.end(),
                       [&](auto &i) { return i->Running() && i->Files().size() == kStarts; });
  })) << "no single instance holds every file";
  int running = 0;
  for (auto &instance : instances_) {
    if (instance->Running()) {
      ++running;
      std::vector<std::wstring> listed = instance->Files();
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, files);
    } else {
      EXPECT_EQ(instance->WaitForExit(), std::optional<DWORD>(0));
    }
  }
  EXPECT_EQ(running, 1);
}

TEST_F(VanixStart, TheAboutCommandShowsTheDialogCreatedAtStart) {
  Instance &running = StartAndWait({});
  HWND window = running.Window();
  // Created at start: hidden, owned by the main window.
  HWND about = nullptr;
  while ((about = ::FindWindowExW(nullptr, about, L"TAboutDlg", nullptr)) != nullptr)
    if (::GetWindow(about, GW_OWNER) == window)
      break;
  ASSERT_TRUE(about);
  EXPECT_FALSE(::IsWindowVisible(about));
  ::PostMessageW(window, WM_COMMAND, IDM_ABOUT, 0);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(about) != FALSE; }));
  EXPECT_FALSE(::IsWindowEnabled(window)); // modal
  wchar_t text[256] = {};
  ::GetWindowTextW(about, text, 256);
  EXPECT_EQ(std::wstring(text), L"About Vanix");
  ::GetDlgItemTextW(about, TAboutDlg::version_lbl, text, 256);
  EXPECT_EQ(std::wstring(text), L"Version : 0.9.2.14");
  ::PostMessageW(::GetDlgItem(about, TAboutDlg::ok_btn), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(about) && ::IsWindowEnabled(window); }));
  EXPECT_TRUE(::IsWindow(about)); // hidden again, kept for the next time
}

// Every window the program shows after its start, opened by its own command
// and captured from the screen: the About dialog (created hidden at start),
// the file dialog and the box at the end of an erase run.
TEST_F(VanixStart, WindowsShownAfterTheStartArePaintedAtBothDpis) {
  struct Opened {
    const char *what;
    WPARAM command;
    const wchar_t *className;
    int closeWith; // the button that closes it
  };
  const Opened windows[] = {
      {"About", IDM_ABOUT, L"TAboutDlg", TAboutDlg::ok_btn},
      {"file dialog", IDM_ADDFILES, L"#32770", IDCANCEL},
      {"end of the erase run", IDC_DELETE_BTN, L"#32770", IDOK},
  };
  std::map<DWORD, LONG> clientWidths;
  for (const DWORD dpi : {96u, 144u}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    ScreenDpiForNewProcesses screenDpi(dpi);
    Instance &running = StartAndWait({MakeFile("erased at " + std::to_string(dpi) + ".txt")});
    screenDpi.Restore();
    HWND window = running.Window();
    ASSERT_TRUE(window);
    // Above the windows of tests that run beside this one; what it owns
    // comes above it.
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitFor([&] { return LooksPainted(window); })) << "main window";
    RECT client{};
    ::GetClientRect(window, &client);
    clientWidths[dpi] = client.right;
    for (const Opened &opened : windows) {
      ::PostMessageW(window, WM_COMMAND, opened.command, 0);
      HWND shown = nullptr;
      ASSERT_TRUE(WaitFor([&] { return (shown = VisibleOwnedWindow(window, opened.className)) != nullptr; }))
          << opened.what;
      EXPECT_TRUE(WaitFor([&] { return LooksPainted(shown); })) << opened.what;
      ::PostMessageW(shown, WM_COMMAND, opened.closeWith, 0);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(shown) && ::IsWindowEnabled(window); }))
          << opened.what;
    }
    running.Close();
  }
  // The second start did take the larger DPI.
  EXPECT_GT(clientWidths[144] * 96, clientWidths[96] * 140);
}

TEST_F(VanixStart, RealDropIntoTheRunningWindow) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  const std::wstring gone = MakeFile("gone.txt");
  const std::wstring a = MakeFile("a.txt");
  const std::wstring b = MakeFile("b.txt");
  const std::wstring c = MakeFile("c.txt");
  ::CreateDirectoryA((folder_ / "sub").c_str(), nullptr);
  Instance &running = StartAndWait({gone});
  ASSERT_TRUE(WaitFor([&] { return running.Files().size() == 1; }));
  ASSERT_TRUE(::DeleteFileW(gone.c_str()));
  // The window at a known place, the cursor over its list.
  HWND window = running.Window();
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  RECT list{};
  ::GetWindowRect(running.List(), &list);
  ASSERT_TRUE(::SetCursorPos((list.left + list.right) / 2, (list.top + list.bottom) / 2));

  struct Case {
    const char *what;
    std::map<CLIPFORMAT, test::Bytes> formats;
    DWORD allowed;
    std::vector<std::wstring> listed;
  };
  const std::wstring base = folder_.WidePath();
  const Case cases[] = {
      // Only the dropped names are looked at: the vanished file's row stays
      // (its run will say "not found"); the folder is listed, it is empty.
      {"file drop", test::Files({b, base + L"sub", a}), DROPEFFECT_COPY | DROPEFFECT_MOVE, {gone, b, a}},
      {"item list",
       test::Items(test::ItemListBytes(base.substr(0, base.size() - 1), {c})),
       DROPEFFECT_COPY,
       {gone, b, a, c}},
      {"source without copy", test::Files({gone}), DROPEFFECT_MOVE, {gone, b, a, c}},
  };
  for (const Case &kase : cases) {
    test::TestDataObject data(kase.formats);
    test::TestDropSource source;
    DWORD effect = 0;
    EXPECT_EQ(::DoDragDrop(&data, &source, kase.allowed, &effect), DRAGDROP_S_DROP) << kase.what;
    EXPECT_TRUE(WaitFor([&] { return running.Files() == kase.listed; })) << kase.what;
    EXPECT_EQ(running.Files(), kase.listed) << kase.what;
  }
  const std::string log = LogText();
  EXPECT_NE(log.find("File dropped : " + folder_.Path() + "sub"), std::string::npos);
  ::OleUninitialize();
}

// The check above tells a window that paints nothing from one that paints:
// without it, a pass would prove little.
LRESULT CALLBACK ValidateOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ::ValidateRect(window, nullptr);
    return 0;
  }
  if (message == WM_ERASEBKGND)
    return 1;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(ScreenCheck, SeesAWindowThatPaintsNothing) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ValidateOnly;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VanixUnpaintedWindow";
  ::RegisterClassW(&windowClass);
  // In the bottom right corner, away from where the windows of the other
  // tests open.
  constexpr int kWidth = 300, kHeight = 200;
  HWND window =
      ::CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"unpainted", WS_POPUP | WS_VISIBLE,
                        ::GetSystemMetrics(SM_CXSCREEN) - kWidth, ::GetSystemMetrics(SM_CYSCREEN) - kHeight,
                        kWidth, kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_TRUE(window);
  ::UpdateWindow(window);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&message);
  EXPECT_FALSE(LooksPainted(window));
  ::DestroyWindow(window);
}

} // namespace
} // namespace vanix
