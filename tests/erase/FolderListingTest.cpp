// The folder lister on real folders under Wine, links made by the system's
// own ln (this test program opens no window, so starting it is safe here).
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <string>
#include <vector>

#include "erase/run/FolderListing.h"
#include "shell/Handles.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"
#include "util/WorkerThread.h"

namespace vanix {
namespace {

// Lists one root to its end, woken by the lister's notify; the batches in order.
std::vector<ListingBatch> ListAll(const std::wstring &root) {
  // Declared before the lister and so destroyed after it: the notifier's source is still there
  // while the lister shuts down.
  NotifyWait wait;
  TFolderLister lister(wait.Notifier());
  lister.List(root);
  std::vector<ListingBatch> all;
  // One deadline for the whole listing. The time left is worked out anew before each wait, so many
  // small batches cannot stretch it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    // Everything waiting is taken, so that the next batch notifies again.
    bool more = true;
    // TakeBatch sets more; it starts as true only to get the first call made. A call without a
    // batch adds nothing to the list.
    while (more)
      if (std::optional<ListingBatch> batch = lister.TakeBatch(more))
        all.push_back(std::move(*batch));
    // Only one root was asked for, so a last batch marked complete ends the listing.
    if (!all.empty() && all.back().complete)
      break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !wait.Wait(left)) {
      // A non-fatal failure, since the function must return a value. The caller gets what has
      // arrived and checks complete for itself.
      ADD_FAILURE() << "no notify within the bound: the listing did not end";
      break;
    }
  }
  return all;
}

// The listed files, or the folders met, relative to the root.
std::vector<std::wstring> FilesOf(const std::wstring &root, const std::vector<ListingBatch> &batches) {
  // The front is cut off by length without a comparison, so each path must begin with root. A file
  // root\A-sub\x.bin becomes \A-sub\x.bin.
  std::vector<std::wstring> names;
  for (const ListingBatch &batch : batches)
    for (const ListedFile &file : batch.files)
      names.push_back(file.path.substr(root.size()));
  return names;
}

// The root itself becomes an empty name here, which is why the expected list of folders starts
// with one.
std::vector<std::wstring> FoldersOf(const std::wstring &root, const std::vector<ListingBatch> &batches) {
  std::vector<std::wstring> names;
  for (const ListingBatch &batch : batches)
    for (const std::wstring &path : batch.folders)
      names.push_back(path.substr(root.size()));
  return names;
}

TEST(FolderListing, FilesInAStableOrderWithoutFollowingLinks) {
  test::TempFolder temp;
  const std::wstring root = temp.WidePath() + L"tree";
  const std::wstring outside = temp.WidePath() + L"outside";
  // Parents come before their children, and the empty name makes the root itself. Folders and
  // files are made in another order than the one expected below, so the order of creation cannot
  // pass for a sorted one.
  for (const wchar_t *folder : {L"", L"\\b-sub", L"\\A-sub", L"\\A-sub\\inner", L"\\empty"})
    test::CreateWideFolder(root + folder);
  test::CreateWideFolder(outside);
  test::WriteWideFile(outside + L"\\secret.txt", std::vector<std::uint8_t>(10, 'o'));
  for (const wchar_t *file : {L"\\zeta.txt", L"\\Alpha.txt", L"\\beta.txt", L"\\A-sub\\x.bin",
                              L"\\A-sub\\inner\\y.bin", L"\\b-sub\\z.bin"})
    test::WriteWideFile(root + file, std::vector<std::uint8_t>(3, 'f'));
  // The other files hold 3 bytes; this size is one that only the right file can report.
  test::WriteWideFile(root + L"\\sized.bin", std::vector<std::uint8_t>(12345, 's'));
  ASSERT_TRUE(test::MakeUnixSymlink(outside, root + L"\\link-to-folder"));
  ASSERT_TRUE(test::MakeUnixSymlink(outside + L"\\secret.txt", root + L"\\link-to-file.txt"));

  const std::vector<ListingBatch> batches = ListAll(root);
  ASSERT_FALSE(batches.empty());
  ASSERT_TRUE(batches.back().complete);
  // A folder's files by name, letter case aside, then its subfolders; a link
  // to a folder is a row of its own and is not entered.
  EXPECT_EQ(FilesOf(root, batches),
            (std::vector<std::wstring>{L"\\Alpha.txt", L"\\beta.txt", L"\\link-to-file.txt",
                                       L"\\link-to-folder", L"\\sized.bin", L"\\zeta.txt", L"\\A-sub\\x.bin",
                                       L"\\A-sub\\inner\\y.bin", L"\\b-sub\\z.bin"}));
  // A folder without files is still reported, while link-to-folder is missing here because it
  // counts as a file row.
  EXPECT_EQ(FoldersOf(root, batches),
            (std::vector<std::wstring>{L"", L"\\A-sub", L"\\A-sub\\inner", L"\\b-sub", L"\\empty"}));
  for (const ListingBatch &batch : batches) {
    EXPECT_TRUE(batch.unreadable.empty());
    EXPECT_EQ(batch.root, root);
    for (const ListedFile &file : batch.files)
      if (file.path == root + L"\\sized.bin") {
        EXPECT_EQ(file.size, 12345);
      }
  }
}

TEST(FolderListing, ARootThatIsALinkIsOneRowAndIsNotEntered) {
  test::TempFolder temp;
  const std::wstring target = temp.WidePath() + L"target";
  test::CreateWideFolder(target);
  test::WriteWideFile(target + L"\\kept.txt", std::vector<std::uint8_t>(5, 'k'));
  const std::wstring link = temp.WidePath() + L"link";
  ASSERT_TRUE(test::MakeUnixSymlink(target, link));
  const std::vector<ListingBatch> batches = ListAll(link);
  // Fatal, because the lines below index the first batch.
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_TRUE(batches[0].complete);
  ASSERT_EQ(batches[0].files.size(), 1u);
  EXPECT_EQ(batches[0].files[0].path, link);
  EXPECT_TRUE(batches[0].folders.empty()) << "a link is no folder to remove after the run";
}

// A root that cannot be opened still ends with a complete batch, so a caller that waits for the
// end does not hang. The reason arrives as a line of text in unreadable.
TEST(FolderListing, AMissingRootEndsWithItsReason) {
  test::TempFolder temp;
  const std::vector<ListingBatch> batches = ListAll(temp.WidePath() + L"gone");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_TRUE(batches[0].complete);
  EXPECT_TRUE(batches[0].files.empty());
  ASSERT_EQ(batches[0].unreadable.size(), 1u);
  EXPECT_NE(batches[0].unreadable[0].find(" : not found"), std::string::npos) << batches[0].unreadable[0];
}

TEST(FolderListing, ManyFilesArriveWholeAndTheListerStopsWhenDestroyed) {
  test::TempFolder temp;
  const std::wstring root = temp.WidePath() + L"many";
  test::CreateWideFolder(root);
  for (int i = 0; i < 3000; ++i)
    test::WriteWideFile(root + L"\\f" + std::to_wstring(i), {});
  std::size_t files = 0;
  // Only the sum counts; how the files are split into batches is left open.
  for (const ListingBatch &batch : ListAll(root))
    files += batch.files.size();
  EXPECT_EQ(files, 3000u);
  // Destroyed while listing: the thread ends with it, the roots not listed
  // yet are dropped.
  const auto threads = [] {
    int count = 0;
    // A thread snapshot covers the whole system whatever process id is passed, hence the
    // comparison with the owner's id in the loop.
    const FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    // Thread32First fails when the size is not set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
         more = ::Thread32Next(snapshot.get(), &entry))
      count += entry.th32OwnerProcessID == ::GetCurrentProcessId();
    return count;
  };
  // Taken after ListAll has returned, when its own lister is already destroyed and cannot be
  // counted.
  const int before = threads();
  {
    NotifyWait wait;
    TFolderLister lister(wait.Notifier());
    // 20 listings of 3000 files make 60,000 rows, so that work is still waiting when the block
    // ends.
    for (int i = 0; i < 20; ++i)
      lister.List(root);
    // Under way: the first slice has arrived.
    ASSERT_TRUE(wait.Wait(std::chrono::seconds(60))) << "no batch within the bound";
    bool more = false;
    const std::optional<ListingBatch> first = lister.TakeBatch(more);
    ASSERT_TRUE(first.has_value()) << "notified with no batch waiting";
    // One thread serves the lister, however many roots are queued.
    EXPECT_EQ(threads(), before + 1) << "the lister's thread";
  }
  // Counted right after the block, so the destructor has to wait for the thread. If it merely
  // asked the thread to stop, the thread could still show up here.
  EXPECT_EQ(threads(), before) << "the lister's thread ended with it";
}

} // namespace
} // namespace vanix
