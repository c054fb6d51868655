// The removal of emptied folders against real folders under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "erase/engine/EraseNames.h"
#include "erase/engine/FolderRemoval.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::CreateWideFolder;
using test::ReadWideFile;
using test::TempFolder;
using test::WideNames;
using test::WriteWideFile;
using Names = std::vector<std::wstring>;

// The range is checked before the cast, which keeps only the low byte: U+0141 would turn into
// 0x41, the letter A, and could pass as part of the alphabet.
bool IsRandomName(const std::wstring &name) {
  return name.size() == kRandomNameLength && std::all_of(name.begin(), name.end(), [](wchar_t c) {
           return c < 128 && kRandomNameAlphabet.find(static_cast<char>(c)) != std::string_view::npos;
         });
}

TEST(FolderRemoval, AnEmptyFolderGoesAndItsNameNeverStays) {
  // Win32 drops a trailing dot from an ordinary path, so the third name is found only if the path
  // is passed on in a form that keeps it.
  for (const std::wstring name : {L"empty", L"caf\u00E9 \u65E5\u672C", L"with trailing dot."}) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + name;
    CreateWideFolder(path);
    const FolderRemovalResult result = RemoveEmptiedFolder(path);
    EXPECT_TRUE(result.Removed) << WideToUtf8(name) << ": " << result.Reason;
    EXPECT_TRUE(result.Note.empty()) << result.Note;
    // The parent must be empty: neither the old name nor the random one may be left.
    EXPECT_TRUE(WideNames(folder.WidePath()).empty()) << WideToUtf8(name);
  }
}

// A folder's own streams go before it: one that cannot be erased keeps the
// folder where it is, with the stream's name in the reason.
TEST(FolderRemoval, AStreamThatCannotBeErasedKeepsTheFolder) {
  // In a listing the first text is the error, and an empty one means that the listing worked. The
  // last two cases name streams that cannot be opened: one points out of the folder, the other
  // does not exist.
  const struct {
    const char *what;
    StreamListing listing;
    std::string reason;
  } cases[] = {
      {"listing failed",
       {"its named streams could not be listed (error 5)", {}},
       "its named streams could not be listed (error 5)"},
      {"a name out of the folder", {"", {{L"..\\x", 1}}}, "stream \"..\\x\" has a name that is not opened"},
      {"not there", {"", {{L"tag", 1}}}, "stream \"tag\" not found"},
  };
  for (const auto &c : cases) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"emptied";
    CreateWideFolder(path);
    const StreamListing listing = c.listing;
    // The stub ignores the path and the handle and returns the case's listing, so no real streams
    // are needed to reach these reasons.
    const FolderRemovalResult result = RemoveEmptiedFolder(
        path, SystemEraseFileCalls(), [listing](const std::wstring &, HANDLE) { return listing; });
    EXPECT_FALSE(result.Removed) << c.what;
    EXPECT_EQ(result.Reason, c.reason) << c.what;
    EXPECT_EQ(WideNames(folder.WidePath()), Names{L"emptied"}) << c.what;
  }
}

TEST(FolderRemoval, IsMovedToARandomNameBeforeTheDelete) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"emptied";
  CreateWideFolder(path);
  Names atDelete;
  EraseFileCalls watching = SystemEraseFileCalls();
  // Looks at the parent folder at the moment the delete is requested, then passes the call on to
  // the system, so the removal itself is real.
  watching.SetInfo = [&](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void *info, DWORD size) {
    if (kind == FileDispositionInfo)
      atDelete = WideNames(folder.WidePath());
    return ::SetFileInformationByHandle(handle, kind, info, size);
  };
  // A trailing backslash on the path is accepted as well.
  EXPECT_TRUE(RemoveEmptiedFolder(path + L"\\", watching).Removed);
  ASSERT_EQ(atDelete.size(), 1u);
  EXPECT_TRUE(IsRandomName(atDelete[0])) << WideToUtf8(atDelete[0]);
  EXPECT_TRUE(WideNames(folder.WidePath()).empty());
}

// A file and a subfolder each count as content. The folder must end under its own name with its
// content untouched, and RemainingPath must say so.
TEST(FolderRemoval, AFolderThatHoldsSomethingStaysUnderItsOwnName) {
  for (const bool subfolder : {false, true}) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"kept";
    CreateWideFolder(path);
    if (subfolder)
      CreateWideFolder(path + L"\\inner");
    else
      WriteWideFile(path + L"\\file.txt", {1, 2, 3});
    const FolderRemovalResult result = RemoveEmptiedFolder(path);
    EXPECT_FALSE(result.Removed);
    EXPECT_EQ(result.Reason, "is not empty");
    EXPECT_EQ(result.RemainingPath, path);
    EXPECT_EQ(WideNames(folder.WidePath()), Names{L"kept"});
    EXPECT_EQ(WideNames(path), subfolder ? Names{L"inner"} : Names{L"file.txt"});
  }
}

// A delete refused by the system after the move: the folder goes back to its
// own name; when even that fails, the result names where it is.
TEST(FolderRemoval, AFailedDeleteMovesTheFolderBack) {
  for (const bool moveBackFails : {false, true}) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"stubborn";
    CreateWideFolder(path);
    EraseFileCalls failing = SystemEraseFileCalls();
    int renames = 0;
    // Deletes are always refused. The first rename goes through, because renames++ yields 0; the
    // move back yields 1 and is refused only when moveBackFails is set. That flag is tested last
    // so that the count rises in both runs.
    failing.SetInfo = [&](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void *info, DWORD size) {
      if (kind == FileDispositionInfo || (kind == FileRenameInfo && renames++ > 0 && moveBackFails)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      return ::SetFileInformationByHandle(handle, kind, info, size);
    };
    const FolderRemovalResult result = RemoveEmptiedFolder(path, failing);
    EXPECT_FALSE(result.Removed);
    // The reason stays that of the delete even when the move back fails too; the second failure
    // shows only in RemainingPath.
    EXPECT_EQ(result.Reason, "could not be deleted (error 5)");
    const Names left = WideNames(folder.WidePath());
    ASSERT_EQ(left.size(), 1u);
    if (moveBackFails) {
      EXPECT_TRUE(IsRandomName(left[0]));
      // The folder is left under a name nobody chose, so the result has to carry that name for the
      // user to find it.
      EXPECT_EQ(result.RemainingPath, folder.WidePath() + left[0]);
    } else {
      EXPECT_EQ(left, Names{L"stubborn"});
      EXPECT_EQ(result.RemainingPath, path);
    }
  }
}

// Each refusal has a reason of its own, and the file given in place of a folder must still be
// there at the end.
TEST(FolderRemoval, WhatIsNotAnEmptiedFolderIsSaid) {
  TempFolder folder;
  WriteWideFile(folder.WidePath() + L"file.txt", {1});
  const struct {
    std::wstring path;
    const char *reason;
  } cases[] = {
      {folder.WidePath() + L"missing", "not found"},
      {folder.WidePath() + L"file.txt", "is not a folder"},
      {L"relative", "not an absolute path"},
  };
  for (const auto &c : cases) {
    const FolderRemovalResult result = RemoveEmptiedFolder(c.path);
    EXPECT_FALSE(result.Removed) << WideToUtf8(c.path);
    EXPECT_EQ(result.Reason, c.reason) << WideToUtf8(c.path);
  }
  EXPECT_EQ(WideNames(folder.WidePath()), Names{L"file.txt"});
}

// A folder that is a link, or that is reached through a linked folder, is
// refused: the link, its target and the target's name all stay.
TEST(FolderRemoval, LinksAndPathsThroughLinksAreRefused) {
  TempFolder folder;
  const std::wstring base = folder.WidePath();
  CreateWideFolder(base + L"real");
  // Empty on purpose: without the link check this folder could be removed, so a refusal can only
  // come from the link.
  CreateWideFolder(base + L"real\\empty-target");
  CreateWideFolder(base + L"real\\inner");
  if (!test::MakeUnixSymlink(base + L"real\\empty-target", base + L"link-to-empty") ||
      !test::MakeUnixSymlink(base + L"real", base + L"linked-parent") ||
      !test::MakeUnixSymlink(base + L"real\\inner", base + L"real\\inner-link"))
    GTEST_SKIP() << "fixture: no link fixture (Unix symbolic links cannot be made here)";
  // The link is the last part of the path, a parent, a child of a real folder, and finally both
  // parent and child.
  for (const std::wstring &path : {base + L"link-to-empty", base + L"linked-parent\\empty-target",
                                   base + L"real\\inner-link", base + L"linked-parent\\inner-link"}) {
    const FolderRemovalResult result = RemoveEmptiedFolder(path);
    EXPECT_FALSE(result.Removed) << WideToUtf8(path);
    // The reason is the same for linked-parent\empty-target, whose last part is a real folder.
    EXPECT_EQ(result.Reason, "is a link") << WideToUtf8(path);
    EXPECT_EQ(result.RemainingPath, path);
  }
  EXPECT_EQ(WideNames(base), (Names{L"link-to-empty", L"linked-parent", L"real"}));
  EXPECT_EQ(WideNames(base + L"real"), (Names{L"empty-target", L"inner", L"inner-link"}));
}

} // namespace
} // namespace vanix
