// Folders and files reached through links, from the lister through a run to
// the removal of emptied folders, on real folders under Wine (links made by
// the system's own ln: this test program opens no window). Whatever is asked,
// a link's target keeps every file and the folder itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "erase/run/EmptyFolderRemoval.h"
#include "erase/run/EraseRun.h"
#include "erase/run/FolderListing.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

// Lists a folder into the queue and the run, as the window does with a drop.
void ListInto(const std::wstring &root, TEraseQueue &queue, TEraseRun &run) {
  TFolderLister lister(WorkerNotify{});
  lister.List(root);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    bool more = false;
    std::optional<ListingBatch> batch = lister.TakeBatch(more);
    if (!batch) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    run.FoldersListed(batch->root, batch->folders);
    for (const ListedFile &file : batch->files)
      queue.Append(file.path, file.size);
    if (batch->complete)
      return;
  }
  ADD_FAILURE() << "the listing did not end";
}

// A whole run, driven as a console would: every line it logs.
std::vector<std::wstring> RunAll(TEraseRun &run) {
  std::vector<std::wstring> log;
  const auto keep = [&](const std::vector<RunLine> &lines) {
    for (const RunLine &line : lines)
      log.push_back(line.text);
  };
  run.Start(0);
  TEraseRun::Job job;
  while (run.Tick(job) == TEraseQueue::TickAction::Dispatch) {
    TAmnesia engine;
    const EraseReport report = engine.Erase(job.file, kEraseThreeTimes, true);
    keep(run.JobEnded(EngineReport{report.Erased, report.Reason, report.RemainingPath, report.OtherNames,
                                   report.Note, 0, report.Caveats})
             .lines);
  }
  for (const std::wstring &folder : run.End().foldersToRemove) {
    const FolderTry tried = RemoveEmptyFolder(folder);
    keep(run.FolderTried(folder, tried.outcome, tried.reason));
  }
  return log;
}

bool Logged(const std::vector<std::wstring> &log, const std::wstring &text) {
  for (const std::wstring &line : log)
    if (line == text)
      return true;
  return false;
}

TEST(LinkCases, ALinksTargetKeepsEveryFileAndItself) {
  struct Case {
    const char *name;
    std::wstring root; // a folder to list, relative to the temporary folder
    std::wstring file; // or a file to add
    std::vector<std::wstring> rowsFailedAsLink;
    std::vector<std::wstring> rowsErased;
  };
  const Case cases[] = {
      {"a root folder that is a link", L"link", L"", {L"link"}, {}},
      {"a file reached through a linked folder", L"", L"link\\a.txt", {L"link\\a.txt"}, {}},
      {"a linked subfolder", L"real", L"", {L"real\\inner"}, {L"real\\own.txt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder temp;
    const std::wstring base = temp.WidePath();
    const std::wstring target = base + L"target";
    test::CreateWideFolder(target);
    test::CreateWideFolder(target + L"\\sub");
    test::WriteWideFileText(target + L"\\a.txt", "target a");
    test::WriteWideFileText(target + L"\\sub\\b.txt", "target b");
    test::CreateWideFolder(base + L"real");
    test::WriteWideFileText(base + L"real\\own.txt", "own");
    ASSERT_TRUE(test::MakeUnixSymlink(target, base + L"link"));
    ASSERT_TRUE(test::MakeUnixSymlink(target, base + L"real\\inner"));

    TEraseQueue queue;
    TEraseRun run(queue);
    if (!c.root.empty())
      ListInto(base + c.root, queue, run);
    else
      queue.Append(base + c.file, 8);
    const std::vector<std::wstring> log = RunAll(run);

    std::vector<std::wstring> failed, erased;
    for (int row = 0; row < queue.Count(); ++row) {
      const QueueRow &listed = queue.At(row);
      (listed.state == RowState::Erased ? erased : failed).push_back(listed.file.substr(base.size()));
    }
    EXPECT_EQ(failed, c.rowsFailedAsLink);
    EXPECT_EQ(erased, c.rowsErased);
    for (const std::wstring &row : c.rowsFailedAsLink)
      EXPECT_TRUE(Logged(log, L"Not erased : " + base + row + L" : is a link")) << WideToUtf8(row);
    // The target, whole.
    EXPECT_EQ(test::WideNames(target), (std::vector<std::wstring>{L"a.txt", L"sub"}));
    EXPECT_EQ(test::ReadWideFile(target + L"\\a.txt"),
              (std::vector<std::uint8_t>{'t', 'a', 'r', 'g', 'e', 't', ' ', 'a'}));
    EXPECT_EQ(test::ReadWideFile(target + L"\\sub\\b.txt"),
              (std::vector<std::uint8_t>{'t', 'a', 'r', 'g', 'e', 't', ' ', 'b'}));
    // The links are left as they were, and so is the folder that holds one.
    EXPECT_TRUE(test::WideExists(base + L"link"));
    EXPECT_TRUE(test::WideExists(base + L"real\\inner"));
    EXPECT_TRUE(test::WideExists(base + L"real"));
  }
}

} // namespace
} // namespace vanix
