// The wide path utilities on both roads against the real file system.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>

#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "support/BothRoads.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::TempFolder;

using test::BothRoads;

// Each TEST_P below runs with GetParam() true and then false. BothRoads has already copied that
// value into WideApiAvailable when a body starts, so the bodies call the utilities without
// touching the flag.
INSTANTIATE_TEST_SUITE_P(Roads, BothRoads, ::testing::Values(true, false), test::RoadName);

// A plain TEST without the fixture: the flag is read as the process holds it, not as a road has
// set it.
TEST(WideApiProbe, FindsTheWindowsFolderUnderWine) {
  EXPECT_TRUE(ProbeWideApi());
  EXPECT_TRUE(WideApiAvailable);
}

TEST_P(BothRoads, ExistenceTests) {
  TempFolder folder;
  test::WriteFileText(folder / "file.txt", "x");
  ::CreateDirectoryA((folder / "sub").c_str(), nullptr);
  const std::wstring base = folder.WidePath();
  struct Case {
    std::wstring path;
    bool fileExists;
    bool directoryExists;
  };
  const Case cases[] = {
      {base + L"file.txt", true, false},
      {base + L"sub", false, true},
      {base + L"sub\\", false, false}, // trailing separator: the search fails
      {base + L"missing.txt", false, false},
      {base + L"fil*.txt", true, false}, // a pattern tests its first match
      {L"", false, false},
      {L"C:\\windows", false, true},
      {L"C:\\windows\\", false, false},
      {L"C:", false, true}, // drive roots ask for the drive type
      {L"C:\\", false, true},
      {L"Q:", false, true}, // no volume behind it: type 1, still true
  };
  for (const auto &c : cases) {
    // The message narrows each wchar_t to one char, which is enough to recognise the ASCII names
    // of the table.
    EXPECT_EQ(WideFileExists(c.path), c.fileExists)
        << AnsiToWide("") << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(WideDirectoryExists(c.path), c.directoryExists) << std::string(c.path.begin(), c.path.end());
  }
}

TEST_P(BothRoads, FindFirstFileFillsTheRecord) {
  TempFolder folder;
  test::WriteFileBytes(folder / "sized.bin", std::vector<std::uint8_t>(1234, 1));
  WIN32_FIND_DATAW record;
  // The 0xCC fill makes a field that was never written visible: nFileSizeHigh must really be set
  // to 0 and cannot pass by finding zeroed memory.
  std::memset(&record, 0xCC, sizeof record);
  FindHandle search(WideFindFirstFile(folder.WidePath() + L"sized.bin", record));
  ASSERT_TRUE(search);
  EXPECT_EQ(record.nFileSizeLow, 1234u);
  EXPECT_EQ(record.nFileSizeHigh, 0u);
  EXPECT_STREQ(record.cFileName, L"sized.bin");
  EXPECT_FALSE(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  WIN32_FIND_DATAW untouched;
  std::memset(&untouched, 0xCC, sizeof untouched);
  EXPECT_EQ(WideFindFirstFile(folder.WidePath() + L"none", untouched), INVALID_HANDLE_VALUE);
  // Only the ANSI road promises that a failed search leaves the caller's record alone, so the byte
  // comparison with a fresh 0xCC pattern is limited to it.
  if (!GetParam()) {
    WIN32_FIND_DATAW pattern;
    std::memset(&pattern, 0xCC, sizeof pattern);
    EXPECT_EQ(std::memcmp(&untouched, &pattern, sizeof pattern), 0)
        << "a failed ANSI search leaves the record";
  }
}

TEST(WideRoad, NameOutsideTheAnsiCodePageIsFoundOnlyOnTheWideRoad) {
  TempFolder folder;
  // Greek and Cyrillic letters in one name, which a code page such as Windows-1252 cannot hold.
  const std::wstring path = folder.WidePath() + L"\x03A9mega-\x0444\x0430\x0439\x043B.txt";
  {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
  }
  // The flag is switched by hand here, so it must be put back by hand. The checks up to the
  // restore are EXPECTs for that reason: an ASSERT would return early and leave the changed flag
  // to the tests that follow.
  const bool saved = WideApiAvailable;
  WideApiAvailable = true;
  EXPECT_TRUE(WideFileExists(path));
  WideApiAvailable = false;
  EXPECT_FALSE(WideFileExists(path));
  WIN32_FIND_DATAW record;
  EXPECT_EQ(WideFindFirstFile(path, record), INVALID_HANDLE_VALUE);
  WideApiAvailable = saved;
}

TEST_P(BothRoads, CreateDirectoryMakesOnlyTheLastElement) {
  TempFolder folder;
  const std::wstring made = folder.WidePath() + L"made";
  EXPECT_TRUE(WideCreateDirectory(made, nullptr));
  EXPECT_TRUE(WideDirectoryExists(made));
  // Two parents are missing here. The call must fail and leave nothing behind, so the next line
  // looks for the first of them, "no".
  EXPECT_FALSE(WideCreateDirectory(folder.WidePath() + L"no\\such\\parent", nullptr));
  EXPECT_FALSE(WideDirectoryExists(folder.WidePath() + L"no"));
}

TEST_P(BothRoads, VersionInfoOfASystemLibrary) {
  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
  DWORD handle = 0;
  // The size comes first because it sets the length of the buffer. A size of 0 means there is no
  // version information, and the ASSERT stops the test before an empty buffer is passed on.
  const DWORD size = WideGetFileVersionInfoSize(kernel.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> buffer(size);
  EXPECT_TRUE(WideGetFileVersionInfo(kernel.c_str(), handle, size, buffer.data()));
  EXPECT_EQ(WideGetFileVersionInfoSize(L"C:\\no-such-file.dll", &handle), 0u);
}

// A drop handle built the way the shell builds one: DROPFILES followed by the
// wide names, each null-terminated, and a final null.
HDROP MakeDrop(const std::vector<std::wstring> &names) {
  // Starts at 1 for the null that ends the list; a name then adds its length and its own null. The
  // two names in DragQueryFile below have 12 and 25 characters, so the count is 1 + 13 + 26 = 40.
  std::size_t characters = 1;
  for (const auto &name : names)
    characters += name.size() + 1;
  // GHND zeroes the block. The loop below never writes the final null of the list, so it relies on
  // this.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto *drop = static_cast<DROPFILES *>(::GlobalLock(memory));
  // pFiles is an offset in bytes from the start of the structure, and the names begin directly
  // behind it, where drop + 1 points.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto *text = reinterpret_cast<wchar_t *>(drop + 1);
  for (const auto &name : names) {
    std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    text += name.size() + 1;
  }
  ::GlobalUnlock(memory);
  // The block belongs to the caller, who has to free it with GlobalFree.
  return static_cast<HDROP>(memory);
}

TEST_P(BothRoads, DragQueryFile) {
  HDROP drop = MakeDrop({L"C:\\first.txt", L"C:\\folder\\second name.doc"});
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(WideDragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  // Lengths leave out the null: "C:\folder\" has 10 characters and "second name.doc" has 15.
  EXPECT_EQ(WideDragQueryFile(drop, 1, nullptr, 0), 25u);
  wchar_t buffer[MAX_PATH] = L"untouched";
  EXPECT_EQ(WideDragQueryFile(drop, 1, buffer, 0), 25u) << "capacity 0 asks for the length";
  EXPECT_STREQ(buffer, L"untouched");
  EXPECT_EQ(WideDragQueryFile(drop, 1, buffer, MAX_PATH), 25u);
  EXPECT_STREQ(buffer, L"C:\\folder\\second name.doc");
  // Room for six units holds five characters and the null, so "C:\first.txt" is cut to "C:\fi" and
  // still terminated.
  wchar_t small[6];
  WideDragQueryFile(drop, 0, small, 6);
  EXPECT_STREQ(small, L"C:\\fi");
  ::GlobalFree(drop);
}

TEST(WideModuleFileName, NamesTheProgramAndItsLibraries) {
  const std::wstring program = WideModuleFileName(nullptr);
  char ansi[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, ansi, MAX_PATH), 0u);
  EXPECT_EQ(WideToAnsi(program), ansi);
  EXPECT_TRUE(WideFileExists(program));
  const std::wstring kernel = WideModuleFileName(::GetModuleHandleW(L"kernel32.dll"));
  ASSERT_GT(kernel.size(), 12u);
  // 12 is the length of "kernel32.dll", and the ASSERT above keeps the subtraction inside the
  // string. The comparison ignores case because the loader may report the name in another case.
  EXPECT_EQ(_wcsicmp(kernel.c_str() + kernel.size() - 12, L"kernel32.dll"), 0) << WideToAnsi(kernel);
  // A handle that is no module: nothing to name.
  EXPECT_EQ(WideModuleFileName(reinterpret_cast<HMODULE>(1)), L"");
}

} // namespace
} // namespace vanix
