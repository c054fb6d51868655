// The Recycle Bin under Wine, laid out on C: as Windows lays it out, for the
// user of the process token and for another user beside it: only the current
// user's items are listed, with their original names, and erasing the listed
// files (a folder's through the folder lister) leaves the other user's bin
// as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "erase/run/FolderListing.h"
#include "erase/recyclebin/RecycleBin.h"
#include "erase/engine/U_Amnesia.h"
#include "erase/RecycleBinLayout.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::BinOnDriveC;
using test::Bytes;
using test::Content;
using test::CreateWideFolder;
using test::InfoFile;
using test::kBin;
using test::kOtherSid;
using test::ReadWideFile;
using test::WideExists;
using test::WriteWideFile;

// The user's SID the way an administrator would look it up: by account name.
std::wstring SidOfAccount() {
  wchar_t user[256];
  DWORD userSize = 256;
  // A failure here or in the calls below returns an empty string, which then differs from the
  // token's SID and fails the comparison.
  if (!::GetUserNameW(user, &userSize))
    return L"";
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  wchar_t domain[256];
  DWORD domainSize = 256;
  SID_NAME_USE use;
  if (!::LookupAccountNameW(nullptr, user, sid, &sidSize, domain, &domainSize, &use))
    return L"";
  wchar_t *text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text))
    return L"";
  // ConvertSidToStringSidW allocates the text, so it is copied before LocalFree gives it back.
  std::wstring result = text;
  ::LocalFree(text);
  return result;
}

std::vector<std::wstring> FilesListedIn(const std::wstring &folder) {
  TFolderLister lister(WorkerNotify{});
  lister.List(folder);
  std::vector<std::wstring> files;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool complete = false;
  while (!complete && std::chrono::steady_clock::now() < deadline) {
    bool more = true;
    while (more)
      if (std::optional<ListingBatch> batch = lister.TakeBatch(more)) {
        for (const ListedFile &file : batch->files)
          files.push_back(file.path);
        complete = complete || batch->complete;
      }
    if (!complete)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(complete) << "the folder listing did not end";
  return files;
}

TEST(RecycleBin, CurrentUserSidComesFromTheToken) {
  const std::wstring sid = CurrentUserSid();
  EXPECT_EQ(sid.rfind(L"S-1-5-", 0), 0u) << std::string(sid.begin(), sid.end());
  EXPECT_EQ(sid, SidOfAccount());
}

TEST(RecycleBin, DriveCIsALocalDrive) {
  const std::vector<std::wstring> roots = LocalDriveRoots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), L"C:\\"), roots.end());
}

TEST(RecycleBin, OnlyTheCurrentUsersItemsAreListed) {
  const std::wstring sid = CurrentUserSid();
  ASSERT_FALSE(sid.empty());
  BinOnDriveC bin(sid);
  if (!bin.Make())
    GTEST_SKIP() << "C:\\$Recycle.Bin exists already: it is left alone";

  // A file (Windows 10's layout), a folder (Vista's layout), a file whose "$I"
  // is cut short, and a "$I" whose content is gone.
  const std::wstring fileName = L"C:\\users\\me\\Documents\\r\u00e9sum\u00e9 \u65e5\u672c.txt";
  const std::wstring folderName = L"C:\\users\\me\\Pictures\\holiday";
  WriteWideFile(bin.Mine(L"$RA1B2C3.txt"), Content('a', 5000));
  WriteWideFile(bin.Mine(L"$IA1B2C3.txt"), InfoFile(2, 5000, fileName));
  CreateWideFolder(bin.Mine(L"$RF00D42"));
  CreateWideFolder(bin.Mine(L"$RF00D42\\sub"));
  WriteWideFile(bin.Mine(L"$RF00D42\\x.jpg"), Content('x', 700));
  WriteWideFile(bin.Mine(L"$RF00D42\\sub\\y.jpg"), Content('y', 300));
  WriteWideFile(bin.Mine(L"$IF00D42"), InfoFile(1, 1000, folderName));
  WriteWideFile(bin.Mine(L"$RCUT999.doc"), Content('c', 123));
  Bytes cut = InfoFile(2, 123, L"C:\\users\\me\\cut.doc");
  cut.resize(30);
  WriteWideFile(bin.Mine(L"$ICUT999.doc"), cut);
  WriteWideFile(bin.Mine(L"$ILONE77.txt"), InfoFile(2, 10, L"C:\\users\\me\\lone.txt"));
  WriteWideFile(bin.Mine(L"desktop.ini"), Content('d', 20));
  // The other user's bin, beside it.
  WriteWideFile(bin.Other(L"$ROTHER1.txt"), Content('o', 4000));
  WriteWideFile(bin.Other(L"$IOTHER1.txt"), InfoFile(2, 4000, L"C:\\users\\other\\secret.txt"));

  std::vector<RecycleBinItem> items = ListCurrentUserRecycleBin();
  std::sort(items.begin(), items.end(),
            [](const RecycleBinItem &a, const RecycleBinItem &b) { return a.displayName < b.displayName; });
  struct Expected {
    std::wstring displayName, contentPath, infoPath;
    bool folder;
    std::uint64_t size;
  };
  const std::vector<Expected> expected = {
      {bin.Mine(L"$RCUT999.doc") + L" (Recycle Bin)", bin.Mine(L"$RCUT999.doc"), bin.Mine(L"$ICUT999.doc"),
       false, 0},
      {fileName + L" (Recycle Bin)", bin.Mine(L"$RA1B2C3.txt"), bin.Mine(L"$IA1B2C3.txt"), false, 5000},
      {folderName + L" (Recycle Bin)", bin.Mine(L"$RF00D42"), bin.Mine(L"$IF00D42"), true, 1000},
      {L"C:\\users\\me\\lone.txt (Recycle Bin)", L"", bin.Mine(L"$ILONE77.txt"), false, 10},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(items[index].displayName == expected[index].displayName);
    EXPECT_TRUE(items[index].contentPath == expected[index].contentPath);
    EXPECT_TRUE(items[index].infoPath == expected[index].infoPath);
    EXPECT_EQ(items[index].contentIsFolder, expected[index].folder);
    EXPECT_EQ(items[index].originalSize, expected[index].size);
  }

  // A "$R" folder's files, as the folder lister gives them to a run (which
  // erases through the window: MainWindowTest's Recycle Bin case).
  EXPECT_EQ(FilesListedIn(bin.Mine(L"$RF00D42")).size(), 2u);
  // Nothing is touched by the listing.
  EXPECT_EQ(ReadWideFile(bin.Mine(L"$RA1B2C3.txt")), Content('a', 5000));
  EXPECT_EQ(ReadWideFile(bin.Other(L"$ROTHER1.txt")), Content('o', 4000));
  EXPECT_EQ(ReadWideFile(bin.Other(L"$IOTHER1.txt")), InfoFile(2, 4000, L"C:\\users\\other\\secret.txt"));
}

TEST(RecycleBin, ABinReachedThroughALinkIsNotListed) {
  const std::wstring sid = CurrentUserSid();
  ASSERT_FALSE(sid.empty());
  // Declared before the bin and so destroyed after it: the link's target outlives the bin folder.
  test::TempFolder elsewhere;
  const std::wstring target = elsewhere.WidePath() + L"bin";
  CreateWideFolder(target);
  WriteWideFile(target + L"\\$RLINK01.txt", Content('l', 10));
  WriteWideFile(target + L"\\$ILINK01.txt", InfoFile(2, 10, L"C:\\elsewhere.txt"));
  BinOnDriveC bin(sid);
  if (!bin.Make(false))
    GTEST_SKIP() << "C:\\$Recycle.Bin exists already: it is left alone";
  ASSERT_TRUE(test::MakeUnixSymlink(target, bin.Mine()));
  // The target holds a complete pair that would be listed from a real folder, so the empty result
  // has to come from the link.
  EXPECT_TRUE(ListCurrentUserRecycleBin().empty());
  // Takes the link away before the bin's destructor removes the tree, so that this removal cannot
  // reach the target through it.
  EXPECT_TRUE(test::RemoveUnixSymlink(bin.Mine()));
  EXPECT_TRUE(WideExists(target + L"\\$RLINK01.txt"));
}

// Joined to the bin's path, an empty SID names the bin itself and ".." the drive root; separators
// of either kind and a colon are refused as well. The check is on the text alone, so no bin is
// laid out.
TEST(RecycleBin, ASidThatCouldLeaveTheBinIsRefused) {
  for (const wchar_t *sid : {L"", L"..", L"..\\..\\windows", L"S-1-5/x", L"C:x"})
    EXPECT_TRUE(RecycleBinFolders({L"C:\\"}, sid).empty()) << std::string(sid, sid + wcslen(sid));
}

} // namespace
} // namespace vanix
