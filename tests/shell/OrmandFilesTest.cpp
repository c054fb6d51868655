// File size, content, version and folder searches against real files, on both
// roads of the wide path utilities.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/OrmandFiles.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "support/BothRoads.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::TempFolder;

using test::BothRoads;

INSTANTIATE_TEST_SUITE_P(Roads, BothRoads, ::testing::Values(true, false), test::RoadName);

constexpr std::int64_t kBigSize = 5LL * 1024 * 1024 * 1024 + 123; // above 4 GiB, high half 1

// A sparse file of the given size: no disk space needed.
void MakeSizedFile(const std::string &path, std::int64_t size) {
  FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  LARGE_INTEGER end;
  end.QuadPart = size;
  ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(file.get()));
}

std::wstring BesideTestProgram(const wchar_t *name) {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.rfind(L'\\') + 1) + name;
}

std::wstring SelfPath() {
  wchar_t self[MAX_PATH];
  return std::wstring(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
}

TEST_P(BothRoads, FileSizeAndContent) {
  TempFolder folder;
  test::WriteFileBytes(folder / "empty.bin", {});
  test::WriteFileBytes(folder / "one.bin", {0x42});
  test::WriteFileBytes(folder / "small.bin", std::vector<std::uint8_t>(1234, 7));
  MakeSizedFile(folder / "big.bin", kBigSize);
  ::CreateDirectoryA((folder / "sub").c_str(), nullptr);
  const std::wstring base = folder.WidePath();
  const struct {
    std::wstring name;
    std::int64_t size;
    bool hasContent;
  } cases[] = {
      {L"missing.bin", 0, false},
      {L"empty.bin", 0, false},
      {L"one.bin", 1, true},
      {L"small.bin", 1234, true},
      {L"big.bin", kBigSize, true},
      // A pattern defeats the attribute query, so the size comes from the search.
      {L"bi?.bin", kBigSize, true},
      {L"smal*.bin", 1234, true},
      {L"sub", 0, false},
  };
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_FALSE(::GetFileAttributesExW((base + L"bi?.bin").c_str(), GetFileExInfoStandard, &data))
      << "the pattern cases must reach the search fallback";
  for (const auto &c : cases) {
    const std::string name = WideToAnsi(c.name);
    EXPECT_EQ(WideFileSize(base + c.name), c.size) << name;
    EXPECT_EQ(WideFileHasContent(base + c.name), c.hasContent) << name;
  }
}

TEST_P(BothRoads, FileVersionText) {
  TempFolder folder;
  test::WriteFileText(folder / "plain.txt", "no resource here");
  const struct {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {folder.WidePath() + L"missing.exe", L"File not found"},
      {folder.WidePath(), L"File not found"}, // a folder is no file
      {folder.WidePath() + L"plain.txt", L""},
      {SelfPath(), L"1.2.3.4"},
      // Numbers are unsigned 16-bit halves; product and text versions are ignored.
      {BesideTestProgram(L"version_fixture.dll"), L"65535.40000.2.1"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetFileVersionText(c.path), c.expected) << WideToAnsi(c.path);
}

// root\a.EXE, b.txt, target.INI, sub1\ (c.exe, deep\ (d.Exe, target.ini)),
// sub2.exe\ (e.exe, target.ini\ (a folder, empty)).
class SearchTree : public BothRoads {
protected:
  void SetUp() override {
    BothRoads::SetUp();
    for (const char *name : {"sub1", "sub1\\deep", "sub2.exe", "sub2.exe\\target.ini"})
      ASSERT_TRUE(::CreateDirectoryA((folder_ / name).c_str(), nullptr)) << name;
    for (const char *name : {"a.EXE", "b.txt", "target.INI", "sub1\\c.exe", "sub1\\deep\\d.Exe",
                             "sub1\\deep\\target.ini", "sub2.exe\\e.exe"})
      test::WriteFileText(folder_ / name, "x");
  }

  // Appends to a list that already holds a line, checks that line stays first,
  // and gives back the rest relative to the root, sorted (the listing order is
  // the file system's).
  template <class Search> std::vector<std::string> Run(Search search) {
    std::vector<std::wstring> list{L"kept"};
    search(list);
    EXPECT_EQ(list.front(), L"kept");
    std::vector<std::string> found;
    for (auto it = list.begin() + 1; it != list.end(); ++it) {
      const std::string path = WideToUtf8(*it);
      EXPECT_EQ(path.rfind(folder_.Path(), 0), 0u) << path;
      found.push_back(path.substr(folder_.Path().size()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  TempFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(Roads, SearchTree, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &road) {
                           return road.param ? "Wide" : "Ansi";
                         });

using Names = std::vector<std::string>;
using WideNames = std::vector<std::wstring>;

// The tests' own names are ASCII: the same text in either width.
std::wstring W(const std::string &text) { return AnsiToWide(text); }

TEST_P(SearchTree, FindFilesByExtension) {
  const Names all = {"a.EXE", "sub1\\c.exe", "sub1\\deep\\d.Exe", "sub2.exe\\e.exe"};
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByExtension(W(folder_.Path()), W(".exe"), l); }), all);
  const std::string noSlash = folder_.Path().substr(0, folder_.Path().size() - 1);
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByExtension(W(noSlash), W(".EXE"), l); }), all);
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByExtension(W(folder_.Path()), W("exe"), l); }), Names{});
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByExtension(W(folder_.Path()), W(".ini"), l); }),
            (Names{"sub1\\deep\\target.ini", "target.INI"}));
}

TEST_P(SearchTree, ListFilesAndSubfolders) {
  EXPECT_EQ(Run([&](WideNames &l) { ListFilesInFolder(W(folder_.Path()), l); }),
            (Names{"a.EXE", "b.txt", "target.INI"}));
  EXPECT_EQ(Run([&](WideNames &l) { ListSubfolders(W(folder_.Path()), l); }), (Names{"sub1", "sub2.exe"}));
  EXPECT_EQ(Run([&](WideNames &l) { ListSubfolders(W(folder_ / "sub1\\deep"), l); }), Names{});
}

TEST_P(SearchTree, FindFilesByName) {
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByName(W(folder_.Path()), W("TARGET.ini"), l); }),
            Names{"target.INI"});
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByName(W(folder_.Path()), W("sub1"), l); }),
            Names{}); // a folder
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByName(W(folder_.Path()), W("c.exe"), l); }),
            Names{}); // one level only
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByNameRecursive(W(folder_.Path()), W("target.ini"), l); }),
            (Names{"sub1\\deep\\target.ini", "target.INI"})); // the folder sub2.exe\target.ini is not a match
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByNameRecursive(W(folder_.Path()), W("deep"), l); }), Names{});
}

TEST_P(SearchTree, DepthFirstInListingOrder) {
  // The results of a subfolder sit where the subfolder was met.
  WideNames list;
  FindFilesByNameRecursive(W(folder_.Path()), W("target.ini"), list);
  WideNames expected;
  WIN32_FIND_DATAA record;
  FindHandle search(::FindFirstFileA((folder_.Path() + "*").c_str(), &record));
  ASSERT_TRUE(search);
  do {
    const std::string name = record.cFileName;
    if (name == "sub1")
      expected.push_back(W(folder_.Path() + "sub1\\deep\\target.ini"));
    else if (name == "target.INI")
      expected.push_back(W(folder_.Path() + "target.INI"));
  } while (::FindNextFileA(search.get(), &record));
  EXPECT_EQ(list, expected);
}

TEST_P(SearchTree, MissingFolderAddsNothing) {
  const std::string missing = folder_ / "missing";
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByExtension(W(missing), W(".exe"), l); }), Names{});
  EXPECT_EQ(Run([&](WideNames &l) { ListFilesInFolder(W(missing), l); }), Names{});
  EXPECT_EQ(Run([&](WideNames &l) { ListSubfolders(W(missing), l); }), Names{});
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByName(W(missing), W("a.exe"), l); }), Names{});
  EXPECT_EQ(Run([&](WideNames &l) { FindFilesByNameRecursive(W(missing), W("a.exe"), l); }), Names{});
}

// A user profile named in another script: the searches name what they find
// as it is, where the ANSI code page would have made it "?". Only the wide
// road can spell such names, so only it is asked.
class WideSearchTree : public SearchTree {};
INSTANTIATE_TEST_SUITE_P(Roads, WideSearchTree, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "Wide"; });

TEST_P(WideSearchTree, NamesOutsideTheAnsiCodePage) {
  const std::wstring folder = W(folder_.Path()) + L"\u0414\u043c\u0438\u0442\u0440\u0438\u0439";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring file = folder + L"\\\u041e\u0442\u0447\u0451\u0442.exe";
  {
    const FileHandle created(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(created);
  }
  WideNames found;
  FindFilesByExtension(W(folder_.Path()), L".EXE", found);
  EXPECT_NE(std::find(found.begin(), found.end(), file), found.end());
  WideNames folders;
  ListSubfolders(W(folder_.Path()), folders);
  EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end());
  WideNames files;
  FindFilesByName(folder, L"\u041e\u0442\u0447\u0451\u0442.EXE", files);
  EXPECT_EQ(files, WideNames{file});
}

} // namespace
} // namespace vanix
