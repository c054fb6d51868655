// The activity log against real files of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "log/U_Log.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::TempFolder;

// 7 March 2024, 14:05:09, one second later at every call; a fixed separator.
class FixedClock final : public LogClock {
public:
  explicit FixedClock(std::string separator = ":") : separator_(std::move(separator)) {}
  LogTime Now() override { return {2024, 3, 7, 14, 5, 9 + (calls_++ % 50)}; }
  std::string TimeSeparator() override { return separator_; }

private:
  std::string separator_;
  int calls_ = 0;
};

const std::string kBom = "\xEF\xBB\xBF";

std::unique_ptr<LogClock> Fixed() { return std::make_unique<FixedClock>(); }

// The test folders are named in ASCII: the same text in either width.
std::wstring W(const std::string &text) { return AnsiToWide(text); }

std::string ReadText(const std::string &path) {
  const auto bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string Line(const char *prefix, int second, const std::string &message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[24-03-07 14:05:%02d]", second);
  return std::string(prefix) + '\t' + stamp + '\t' + message;
}

TEST(VexLog, LineFormatByteForByte) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(W(file), true, 10000, Fixed());
  log.Write(L"Starting", LogLevel::Info);
  EXPECT_EQ(ReadText(file), "\xEF\xBB\xBFInfo\t[24-03-07 14:05:09]\tStarting\r\n");
  log.Write(L"Windows : 6.1 (Seven)", LogLevel::Info);
  log.Write(L"detail", LogLevel::Verbose);
  log.Write(L"Processing : C:\\x.txt [Failed]", static_cast<LogLevel>(5));
  EXPECT_EQ(ReadText(file), "\xEF\xBB\xBF"
                            "Error\t[24-03-07 14:05:12]\tProcessing : C:\\x.txt [Failed]\r\n"
                            "Verbose\t[24-03-07 14:05:11]\tdetail\r\n"
                            "Info\t[24-03-07 14:05:10]\tWindows : 6.1 (Seven)\r\n"
                            "Info\t[24-03-07 14:05:09]\tStarting\r\n");
  EXPECT_EQ(log.Lines().front(), Line("Error", 12, "Processing : C:\\x.txt [Failed]"));
}

TEST(VexLog, LocaleTimeSeparatorAndRealClock) {
  TempFolder folder;
  TVexLog dotted(W(folder / "dotted.log"), true, 10, std::make_unique<FixedClock>("."));
  dotted.Write(L"x", LogLevel::Info);
  EXPECT_EQ(dotted.Lines().front(), "Info\t[24-03-07 14.05.09]\tx");

  char separator[8] = {};
  ASSERT_GT(::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof separator), 1);
  TVexLog real(W(folder / "real.log"), true, 10);
  SYSTEMTIME before;
  ::GetLocalTime(&before);
  real.Write(L"now", LogLevel::Info);
  const std::string sep =
      std::regex_replace(std::string(separator), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  const std::regex shape("Info\t\\[(\\d\\d)-(\\d\\d)-(\\d\\d) \\d\\d" + sep + "\\d\\d" + sep +
                         "\\d\\d\\]\tnow");
  std::smatch match;
  const std::string line = real.Lines().front();
  ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
  EXPECT_EQ(std::stoi(match[1]), before.wYear % 100);
}

TEST(VexLog, KeepsMaxLinesDroppingOnePerWrite) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  {
    TVexLog log(W(file), false, 10000, Fixed());
    log.Write(L"Starting", LogLevel::Info);
    for (int i = 1; i <= 10000; ++i)
      log.Write(L"line " + std::to_wstring(i), LogLevel::Info);
    ASSERT_EQ(log.Lines().size(), 10000u);
    EXPECT_EQ(log.Lines().back().substr(log.Lines().back().rfind('\t') + 1), "line 1"); // "Starting" is gone
    EXPECT_EQ(log.Lines().front().substr(log.Lines().front().rfind('\t') + 1), "line 10000");
  } // saved here
  const std::string text = ReadText(file);
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 10000u);
  EXPECT_EQ(text.find("Starting"), std::string::npos);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), kBom + Line("Info", 9 + 10000 % 50, "line 10000"));
}

TEST(VexLog, FileAlwaysEqualsLinesWithFullLogging) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(W(file), true, 3, Fixed());
  for (const wchar_t *message : {L"a", L"b\r\nc", L"d", L"e"}) {
    log.Write(message, LogLevel::Info);
    EXPECT_EQ(ReadText(file), LogFileText(log.Lines())) << WideToUtf8(message);
  }
  ASSERT_EQ(log.Lines().size(), 3u);
  // The two-line message counts as one entry but spans two lines of the file.
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 12, "e") + "\r\n" + Line("Info", 11, "d") + "\r\n" +
                                Line("Info", 10, "b\r\nc") + "\r\n");
}

TEST(VexLog, LogModeOffKeepsVerboseOutAndTheFileUntouched) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  test::WriteFileText(file, "from an earlier run\r\n");
  {
    TVexLog log(W(file), false, 10000, Fixed());
    log.Write(L"verbose", LogLevel::Verbose);
    log.Write(L"verbose too", static_cast<LogLevel>(-3));
    EXPECT_TRUE(log.Lines().empty());
    log.Write(L"info", LogLevel::Info);
    log.Write(L"error", LogLevel::Error);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(ReadText(file), "from an earlier run\r\n");
  }
  EXPECT_EQ(ReadText(file), kBom + Line("Error", 10, "error") + "\r\n" + Line("Info", 9, "info") + "\r\n");

  TVexLog viewer(W(file), false, 10000, Fixed());
  viewer.Write(L"only in memory", LogLevel::Info);
  viewer.Clear();
  EXPECT_EQ(ReadText(file), "");
}

TEST(VexLog, ClearThenDestructionLeavesAnEmptyFile) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  {
    TVexLog log(W(file), true, 10000, Fixed());
    log.Write(L"Starting", LogLevel::Info);
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
  }
  ASSERT_TRUE(test::FileExistsA(file));
  EXPECT_TRUE(test::ReadFileBytes(file).empty());
}

TEST(VexLog, MissingFolderMakesSavesDoNothing) {
  TempFolder folder;
  const std::string data = folder / "data";
  ASSERT_TRUE(::CreateDirectoryA(data.c_str(), nullptr));
  const std::string file = data + "\\Vanix.log";
  {
    TVexLog log(W(file), true, 10000, Fixed());
    log.Write(L"Starting", LogLevel::Info);
    ASSERT_TRUE(test::FileExistsA(file));
    test::RemoveTree(AnsiToWide(data));
    log.Write(L"after the folder went", LogLevel::Info);
    log.Save();
    log.Clear();
    log.Write(L"still held", LogLevel::Error);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  EXPECT_EQ(::GetFileAttributesA(data.c_str()), INVALID_FILE_ATTRIBUTES); // never created
  TVexLog relative(W("Vanix-relative.log"), true, 10, Fixed());           // no folder part at all
  relative.Write(L"x", LogLevel::Info);
  EXPECT_EQ(::GetFileAttributesA("Vanix-relative.log"), INVALID_FILE_ATTRIBUTES);
}

TEST(VexLog, WriteFailureIsSwallowedAndRetried) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(W(file), true, 10000, Fixed());
  log.Write(L"first", LogLevel::Info);
  {
    const FileHandle lock(::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    log.Write(L"while locked", LogLevel::Info);
    EXPECT_EQ(log.Lines().size(), 2u);
  }
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "first") + "\r\n");
  log.Write(L"unlocked", LogLevel::Info);
  EXPECT_EQ(ReadText(file), LogFileText(log.Lines()));
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(VexLog, WriteToAnAbsentLogDoesNothing) {
  LogWrite(nullptr, L"nobody listens", LogLevel::Info);
  TempFolder folder;
  TVexLog log(W(folder / "Vanix.log"), true, 10, Fixed());
  LogWrite(&log, L"heard", LogLevel::Info);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// UTF-8 with a byte-order mark, so that every name shows: the wide text is
// converted once, whatever script it is in, and a lone surrogate becomes
// U+FFFD rather than bytes no reader could take.
TEST(VexLog, Utf8OnDisk) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(W(file), true, 10, Fixed());
  const std::wstring name = L"C:\\\u041e\u0442\u0447\u0451\u0442-\u65e5\u672c-caf\u00e9-\U0001F600.txt";
  log.Write(L"Processing : " + name + L" [OK]", LogLevel::Info);
  log.Write(std::wstring(L"lone ") + static_cast<wchar_t>(0xD800), LogLevel::Info);
  const std::string text = ReadText(file);
  EXPECT_EQ(text,
            kBom + Line("Info", 10, "lone \xEF\xBF\xBD") + "\r\n" +
                Line("Info", 9,
                     "Processing : C:\\\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82-\xE6\x97\xA5\xE6\x9C\xAC-"
                     "caf\xC3\xA9-\xF0\x9F\x98\x80.txt [OK]") +
                "\r\n");
}

// With full logging the file is rewritten after every line: in place (the same
// file, never truncated and written anew) and cut to the new length.
TEST(VexLog, RewritesTheSameFileInPlace) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  const auto identity = [&] {
    const FileHandle handle(::CreateFileA(file.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                          nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    ::GetFileInformationByHandle(handle.get(), &info);
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  };
  TVexLog log(W(file), true, 2, Fixed());
  log.Write(std::wstring(5000, L'a'), LogLevel::Info);
  const std::uint64_t first = identity();
  log.Write(L"b", LogLevel::Info);
  log.Write(L"c", LogLevel::Info); // the long line goes: the file gets shorter
  EXPECT_EQ(identity(), first);
  EXPECT_EQ(ReadText(file), LogFileText(log.Lines()));
  log.Clear();
  EXPECT_EQ(identity(), first);
  EXPECT_TRUE(test::ReadFileBytes(file).empty());
}

// A file type of the test's own whose "open" command copies the opened file
// to a marker, so the shell's choice of file and its expansion can be seen.
// Registered for the machine: Wine 8 does not merge the user's classes into
// HKEY_CLASSES_ROOT.
class TestFileType {
public:
  explicit TestFileType(const std::string &marker) {
    Set(L"Software\\Classes\\.vanixlogtest", L"VanixLogTest.File");
    Set(L"Software\\Classes\\VanixLogTest.File\\shell\\open\\command",
        L"cmd.exe /c copy \"%1\" \"" + AnsiToWide(marker) + L"\"");
  }
  ~TestFileType() {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.vanixlogtest");
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\VanixLogTest.File");
  }

private:
  static void Set(const std::wstring &path, const std::wstring &value) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
};

// The shell runs the command on its own: polls, with a generous bound, until
// the marker holds the expected text (a copy under way shows a shorter file,
// or none at all).
bool WaitForText(const std::string &path, const std::string &expected) {
  for (int i = 0; i < 600; ++i) {
    try {
      if (test::FileExistsA(path) && ReadText(path) == expected)
        return true;
    } catch (const std::exception &) {
      // held by the copy for a moment
    }
    ::Sleep(50);
  }
  return false;
}

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM found) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window))
    reinterpret_cast<std::set<HWND> *>(found)->insert(window);
  return TRUE;
}

// Visible top-level windows of this process (where the shell shows its
// dialogs), as the desktop lists them; other tests' windows are theirs.
std::set<HWND> VisibleWindows() {
  std::set<HWND> windows;
  ::EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Runs the action while a second thread watches the desktop; a window that
// appears meanwhile (a dialog of the shell) is recorded and closed, so that a
// dialog makes the test fail instead of waiting for a user.
std::vector<std::string> WindowsShownDuring(const std::function<void()> &action) {
  const std::set<HWND> before = VisibleWindows();
  std::atomic<bool> done{false};
  std::vector<std::string> shown;
  std::mutex lock;
  const auto look = [&] {
    for (HWND window : VisibleWindows()) {
      if (before.count(window))
        continue;
      wchar_t title[256] = {};
      ::GetWindowTextW(window, title, 256);
      const std::lock_guard<std::mutex> guard(lock);
      shown.push_back(WideToUtf8(title));
      ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
  };
  std::thread watcher([&] {
    while (!done) {
      look();
      ::Sleep(20);
    }
  });
  action();
  done = true;
  watcher.join();
  look(); // and what the action left open when it returned
  return shown;
}

TEST(VexLog, OpenInViewerSavesThenOpensWithTheDefaultProgram) {
  TempFolder folder;
  const std::string marker = folder / "opened.txt";
  TestFileType type(marker);
  const std::string file = folder / "Vanix.vanixlogtest";
  TVexLog log(W(file), false, 10, Fixed());
  log.Write(L"Starting", LogLevel::Info);
  log.OpenInViewer();
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "Starting") + "\r\n"); // saved first
  EXPECT_TRUE(WaitForText(marker, ReadText(file)));
}

TEST(VexLog, OpenInViewerExpandsEnvironmentVariables) {
  TempFolder folder;
  const std::string marker = folder / "expanded.txt";
  TestFileType type(marker);
  test::WriteFileText(folder / "Vanix.vanixlogtest", "written by the test\r\n");
  std::string base = folder.Path();
  base.pop_back();
  ASSERT_TRUE(::SetEnvironmentVariableA("VANIX_LOG_TEST_DIR", base.c_str()));
  // The log itself takes the name literally (no such folder: nothing saved);
  // the shell expands it and opens the existing file. (Wine expands even
  // without being asked to, so this shows the outcome rather than the flag.)
  TVexLog log(W("%VANIX_LOG_TEST_DIR%\\Vanix.vanixlogtest"), false, 10, Fixed());
  log.Write(L"held", LogLevel::Info);
  log.OpenInViewer();
  EXPECT_TRUE(WaitForText(marker, "written by the test\r\n"));
}

TEST(VexLog, OpenInViewerWithoutAProgramReportsNothing) {
  TempFolder folder;
  const std::string file = folder / "Vanix.nosuchtypeofvanix";
  TVexLog log(W(file), false, 10, Fixed());
  log.Write(L"x", LogLevel::Info);
  EXPECT_EQ(WindowsShownDuring([&] { log.OpenInViewer(); }), std::vector<std::string>{});
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "x") + "\r\n");
  TVexLog missing(W(folder / "missing\\Vanix.log"), false, 10, Fixed());
  EXPECT_EQ(WindowsShownDuring([&] { missing.OpenInViewer(); }), std::vector<std::string>{});
  EXPECT_FALSE(test::FileExistsA(folder / "missing\\Vanix.log"));
}

// After the close's erase the log lets its file be: no line, no clear and
// not the save at destruction makes it again.
TEST(VexLog, ADetachedLogNeverWritesItsFile) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  {
    TVexLog log(W(file), true, 10, Fixed());
    log.Write(L"Starting", LogLevel::Info);
    ASSERT_TRUE(test::FileExistsA(file));
    ASSERT_TRUE(::DeleteFileA(file.c_str())); // as the erase leaves it
    log.DetachFile();
    log.Write(L"after the erase", LogLevel::Info);
    log.Save();
    log.Clear();
    log.Write(L"held only", LogLevel::Error);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(test::FileExistsA(file));
  }
  EXPECT_FALSE(test::FileExistsA(file));
}

} // namespace
} // namespace vanix
