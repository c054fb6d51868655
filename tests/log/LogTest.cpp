// The activity log against real files of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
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
  TVexLog log(file, true, 10000, Fixed());
  log.Write("Starting", LogLevel::Info);
  EXPECT_EQ(ReadText(file), "\xEF\xBB\xBFInfo\t[24-03-07 14:05:09]\tStarting\r\n");
  log.Write("Windows : 6.1 (Seven)", LogLevel::Info);
  log.Write("detail", LogLevel::Verbose);
  log.Write("Processing : C:\\x.txt [Failed]", static_cast<LogLevel>(5));
  EXPECT_EQ(ReadText(file), "\xEF\xBB\xBF"
                            "Error\t[24-03-07 14:05:12]\tProcessing : C:\\x.txt [Failed]\r\n"
                            "Verbose\t[24-03-07 14:05:11]\tdetail\r\n"
                            "Info\t[24-03-07 14:05:10]\tWindows : 6.1 (Seven)\r\n"
                            "Info\t[24-03-07 14:05:09]\tStarting\r\n");
  EXPECT_EQ(log.Lines().front(), Line("Error", 12, "Processing : C:\\x.txt [Failed]"));
}

TEST(VexLog, LocaleTimeSeparatorAndRealClock) {
  TempFolder folder;
  TVexLog dotted(folder / "dotted.log", true, 10, std::make_unique<FixedClock>("."));
  dotted.Write("x", LogLevel::Info);
  EXPECT_EQ(dotted.Lines().front(), "Info\t[24-03-07 14.05.09]\tx");

  char separator[8] = {};
  ASSERT_GT(::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof separator), 1);
  TVexLog real(folder / "real.log", true, 10);
  SYSTEMTIME before;
  ::GetLocalTime(&before);
  real.Write("now", LogLevel::Info);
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
    TVexLog log(file, false, 10000, Fixed());
    log.Write("Starting", LogLevel::Info);
    for (int i = 1; i <= 10000; ++i)
      log.Write("line " + std::to_string(i), LogLevel::Info);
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
  TVexLog log(file, true, 3, Fixed());
  for (const char *message : {"a", "b\r\nc", "d", "e"}) {
    log.Write(message, LogLevel::Info);
    EXPECT_EQ(ReadText(file), LogFileText(log.Lines())) << message;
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
    TVexLog log(file, false, 10000, Fixed());
    log.Write("verbose", LogLevel::Verbose);
    log.Write("verbose too", static_cast<LogLevel>(-3));
    EXPECT_TRUE(log.Lines().empty());
    log.Write("info", LogLevel::Info);
    log.Write("error", LogLevel::Error);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(ReadText(file), "from an earlier run\r\n");
  }
  EXPECT_EQ(ReadText(file), kBom + Line("Error", 10, "error") + "\r\n" + Line("Info", 9, "info") + "\r\n");

  TVexLog viewer(file, false, 10000, Fixed());
  viewer.Write("only in memory", LogLevel::Info);
  viewer.Clear();
  EXPECT_EQ(ReadText(file), "");
}

TEST(VexLog, ClearThenDestructionLeavesAnEmptyFile) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  {
    TVexLog log(file, true, 10000, Fixed());
    log.Write("Starting", LogLevel::Info);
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
    TVexLog log(file, true, 10000, Fixed());
    log.Write("Starting", LogLevel::Info);
    ASSERT_TRUE(test::FileExistsA(file));
    test::RemoveTree(AnsiToWide(data));
    log.Write("after the folder went", LogLevel::Info);
    log.Save();
    log.Clear();
    log.Write("still held", LogLevel::Error);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  EXPECT_EQ(::GetFileAttributesA(data.c_str()), INVALID_FILE_ATTRIBUTES); // never created
  TVexLog relative("Vanix-relative.log", true, 10, Fixed());              // no folder part at all
  relative.Write("x", LogLevel::Info);
  EXPECT_EQ(::GetFileAttributesA("Vanix-relative.log"), INVALID_FILE_ATTRIBUTES);
}

TEST(VexLog, WriteFailureIsSwallowedAndRetried) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(file, true, 10000, Fixed());
  log.Write("first", LogLevel::Info);
  {
    const FileHandle lock(::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    log.Write("while locked", LogLevel::Info);
    EXPECT_EQ(log.Lines().size(), 2u);
  }
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "first") + "\r\n");
  log.Write("unlocked", LogLevel::Info);
  EXPECT_EQ(ReadText(file), LogFileText(log.Lines()));
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(VexLog, WriteToAnAbsentLogDoesNothing) {
  LogWrite(nullptr, "nobody listens", LogLevel::Info);
  TempFolder folder;
  TVexLog log(folder / "Vanix.log", true, 10, Fixed());
  LogWrite(&log, "heard", LogLevel::Info);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// UTF-8 with a byte-order mark, so that every name shows; a caller's text
// in the ANSI code page is converted, not written as raw bytes.
TEST(VexLog, Utf8OnDisk) {
  TempFolder folder;
  const std::string file = folder / "Vanix.log";
  TVexLog log(file, true, 10, Fixed());
  const std::wstring name = L"C:\\\u041e\u0442\u0447\u0451\u0442-\u65e5\u672c-caf\u00e9.txt";
  log.Write("Processing : " + WideToUtf8(name) + " [OK]", LogLevel::Info);
  log.Write(WideToAnsi(L"caf\u00e9"), LogLevel::Info);
  const std::string text = ReadText(file);
  EXPECT_EQ(text, kBom + Line("Info", 10, "caf\xC3\xA9") + "\r\n" +
                      Line("Info", 9, "Processing : " + WideToUtf8(name) + " [OK]") + "\r\n");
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
  TVexLog log(file, true, 2, Fixed());
  log.Write(std::string(5000, 'a'), LogLevel::Info);
  const std::uint64_t first = identity();
  log.Write("b", LogLevel::Info);
  log.Write("c", LogLevel::Info); // the long line goes: the file gets shorter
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

// The shell runs the command on its own; give it a generous while.
bool WaitForFile(const std::string &path) {
  for (int i = 0; i < 600 && !test::FileExistsA(path); ++i)
    ::Sleep(50);
  ::Sleep(200); // let the copy finish
  return test::FileExistsA(path);
}

TEST(VexLog, OpenInViewerSavesThenOpensWithTheDefaultProgram) {
  TempFolder folder;
  const std::string marker = folder / "opened.txt";
  TestFileType type(marker);
  const std::string file = folder / "Vanix.vanixlogtest";
  TVexLog log(file, false, 10, Fixed());
  log.Write("Starting", LogLevel::Info);
  log.OpenInViewer();
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "Starting") + "\r\n"); // saved first
  ASSERT_TRUE(WaitForFile(marker));
  EXPECT_EQ(ReadText(marker), ReadText(file));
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
  TVexLog log("%VANIX_LOG_TEST_DIR%\\Vanix.vanixlogtest", false, 10, Fixed());
  log.Write("held", LogLevel::Info);
  log.OpenInViewer();
  ASSERT_TRUE(WaitForFile(marker));
  EXPECT_EQ(ReadText(marker), "written by the test\r\n");
}

TEST(VexLog, OpenInViewerWithoutAProgramReportsNothing) {
  TempFolder folder;
  const std::string file = folder / "Vanix.nosuchtypeofvanix";
  TVexLog log(file, false, 10, Fixed());
  log.Write("x", LogLevel::Info);
  log.OpenInViewer(); // no dialog, no exception
  EXPECT_EQ(ReadText(file), kBom + Line("Info", 9, "x") + "\r\n");
  TVexLog missing(folder / "missing\\Vanix.log", false, 10, Fixed());
  missing.OpenInViewer();
}

} // namespace
} // namespace vanix
