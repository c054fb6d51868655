#include "erase/run/EraseRun.h"

#include "erase/engine/FileHolders.h"

#include <algorithm>
#include <utility>

#include "shell/WidePath.h"

namespace vanix {

namespace {

// The folder holds the path (or is it), both given as path keys: "C:\A"
// holds "C:\A\B" but not "C:\AB".
bool FolderHolds(const std::wstring &folderKey, const std::wstring &pathKey) {
  if (folderKey.empty() || !pathKey.starts_with(folderKey))
    return false;
  return pathKey.size() == folderKey.size() || folderKey.back() == L'\\' ||
         pathKey[folderKey.size()] == L'\\';
}

RunLine Info(std::wstring text) { return RunLine{RunLineLevel::Info, std::move(text)}; }
RunLine Error(std::wstring text) { return RunLine{RunLineLevel::Error, std::move(text)}; }

// "Streams : C:\a.txt : 2 named streams erased".
RunLine StreamsLine(const std::wstring &path, std::uint32_t erased) {
  return Info(L"Streams : " + path + L" : " +
              Utf8ToWide(CountedText(erased, "named stream", "named streams")) + L" erased");
}

} // namespace

void TEraseRun::FoldersListed(const std::wstring &root, const std::vector<std::wstring> &folders) {
  if (folders_.empty() || folders_.back().root != root)
    folders_.push_back(AddedFolder{root, {}});
  std::vector<std::wstring> &listed = folders_.back().folders;
  listed.insert(listed.end(), folders.begin(), folders.end());
}

std::vector<std::wstring> TEraseRun::FolderPaths() const {
  std::vector<std::wstring> folders;
  for (const AddedFolder &added : folders_)
    folders.insert(folders.end(), added.folders.begin(), added.folders.end());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

std::string TEraseRun::FolderQuestion() const {
  const std::vector<std::wstring> folders = FolderPaths();
  if (folders.empty())
    return {};
  return "Erase " + CountedText(queue_.Count(), "file", "files") + " in " +
         CountedText(static_cast<long long>(folders.size()), "folder", "folders") +
         "? This cannot be undone.";
}

std::vector<std::wstring> TEraseRun::RowDrives() const {
  std::vector<std::wstring> drives;
  std::wstring last;
  for (int row = 0; row < queue_.Count(); ++row) {
    std::wstring drive = DriveOfPath(queue_.At(row).file);
    if (drive.empty() || drive == last)
      continue; // rows of one folder lie together
    last = drive;
    drives.push_back(std::move(drive));
  }
  std::sort(drives.begin(), drives.end());
  drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
  return drives;
}

std::string TEraseRun::RunQuestion() const {
  std::string notes;
  for (const auto &[drive, kind] : drives_)
    if (const std::wstring note = DriveNote(drive, kind); !note.empty())
      notes.append(" ").append(WideToUtf8(note));
  std::string question = FolderQuestion();
  if (notes.empty() || queue_.Count() == 0)
    return question;
  if (question.empty())
    question = "Erase " + CountedText(queue_.Count(), "file", "files") + "? This cannot be undone.";
  return question + notes;
}

std::vector<RunLine> TEraseRun::DriveLines() const {
  std::vector<RunLine> lines;
  for (const auto &[drive, kind] : drives_)
    if (std::wstring note = DriveNote(drive, kind); !note.empty())
      lines.push_back(Info(L"Note : " + note));
  return lines;
}

void TEraseRun::ForgetFoldersWithoutRows() {
  if (folders_.empty())
    return;
  std::vector<std::wstring> rowKeys;
  rowKeys.reserve(static_cast<std::size_t>(queue_.Count()));
  for (int row = 0; row < queue_.Count(); ++row)
    rowKeys.push_back(queue_.PathKey(queue_.At(row).file));
  std::erase_if(folders_, [&](const AddedFolder &added) {
    const std::wstring rootKey = queue_.PathKey(added.root);
    return std::none_of(rowKeys.begin(), rowKeys.end(),
                        [&](const std::wstring &rowKey) { return FolderHolds(rootKey, rowKey); });
  });
}

void TEraseRun::Start(std::uint64_t nowMs, int passes) {
  queue_.StartRun();
  active_ = true;
  startMs_ = nowMs;
  passes_ = static_cast<std::uint64_t>(passes > 0 ? passes : kPassesPerFile);
  runningRow_ = 0;
  runningFile_.clear();
  runningSize_ = 0;
  filesEnded_ = filesErased_ = filesWithCaveats_ = 0;
  bytesDone_ = unitsDone_ = 0;
}

TEraseQueue::TickAction TEraseRun::Tick(Job &job, bool evenWhenStopping) {
  TEraseQueue::Job next;
  const TEraseQueue::TickAction action = queue_.Tick(next, evenWhenStopping);
  if (action != TEraseQueue::TickAction::Dispatch)
    return action;
  const QueueRow &row = queue_.At(next.index);
  queue_.SetState(next.index, RowState::Running);
  runningRow_ = next.id;
  runningFile_ = row.file;
  runningSize_ = static_cast<std::uint64_t>(std::max<std::int64_t>(row.size, 0));
  job = Job{next.id, next.index, row.file, runningSize_};
  return action;
}

TEraseRun::JobOutcome TEraseRun::JobEnded(const EraseReport &report) { return EndJob(report); }

TEraseRun::JobOutcome TEraseRun::JobNotRun() {
  EraseReport report;
  report.reason = "the erase could not run";
  return EndJob(report);
}

TEraseRun::JobOutcome TEraseRun::EndJob(const EraseReport &report) {
  JobOutcome outcome;
  if (!queue_.Busy())
    return outcome; // no job runs: nothing to end
  outcome.erased = report.erased;
  filesEnded_ += 1;
  filesErased_ += report.erased ? 1 : 0;
  bytesDone_ += runningSize_ + report.streamBytes;
  unitsDone_ += FileUnits(runningSize_, static_cast<int>(passes_)) + report.streamBytes * passes_;
  runningSize_ = 0;

  const std::wstring &name = runningFile_;
  if (report.erased) {
    const std::wstring drive = DriveOfPath(name);
    outcome.caveats = report.caveats;
    Caveat mediums{};
    if (const auto known = drives_.find(drive);
        known != drives_.end() && MediumCaveat(known->second, mediums))
      outcome.caveats.push_back(mediums);
    outcome.words = WordsFor(outcome.caveats, drive);
    filesWithCaveats_ += outcome.caveats.empty() ? 0 : 1;
  }
  outcome.lines.push_back(Info(L"Processing : " + name + L" [" +
                               (report.erased ? Utf8ToWide(outcome.words.Row) : std::wstring(L"Failed")) +
                               L"]"));
  // The drive's caveat was said once for the run; the file's own here.
  if (outcome.words.OwnDetail)
    outcome.lines.push_back(Info(L"Caveat : " + name + L" : " + Utf8ToWide(outcome.words.Detail)));
  if (!report.erased)
    outcome.lines.push_back(Error(L"Not erased : " + name + L" : " +
                                  (report.reason.empty() ? L"still exists" : Utf8ToWide(report.reason))));
  // Also when the file failed after them: their contents are gone.
  if (report.streamsErased > 0)
    outcome.lines.push_back(StreamsLine(name, report.streamsErased));
  if (!report.note.empty())
    outcome.lines.push_back(Info(L"Note : " + name + L" " + Utf8ToWide(report.note)));
  if (report.otherNames > 0)
    outcome.lines.push_back(Info(L"Note : " + name + L" had " + std::to_wstring(report.otherNames) +
                                 L" other name(s); they shared its content, which is erased"));
  // A file left under its random name: the row and the log follow it.
  const bool moved = !report.erased && !report.remainingPath.empty() && report.remainingPath != name;
  if (moved)
    outcome.lines.push_back(Error(L"The file is now : " + report.remainingPath));

  // The row is found by its identity: rows above it may have gone meanwhile,
  // and the row itself may have been removed.
  outcome.index = queue_.IndexOf(runningRow_);
  if (outcome.index >= 0) {
    if (moved)
      queue_.SetFile(outcome.index, report.remainingPath);
    if (report.erased) {
      queue_.SetOutcome(outcome.index, RowState::Erased, {},
                        outcome.caveats.empty() ? "" : outcome.words.Row);
    } else {
      const std::string reason = report.reason.empty() ? "still exists" : report.reason;
      // Who holds the file is worth a look in the list itself: the user can
      // close that program and try again.
      queue_.SetOutcome(outcome.index, RowState::Failed, reason,
                        NamesHolders(reason) ? "Failed: " + reason : "");
    }
  }
  runningRow_ = 0;
  queue_.FinishJob();
  return outcome;
}

std::vector<RunLine> TEraseRun::Stop() {
  if (!active_ || queue_.Stopping())
    return {};
  queue_.Stop();
  return {Info(L"Stopped by the user")};
}

RunProgress TEraseRun::Progress(std::uint64_t runningBytesWritten, std::uint64_t nowMs,
                                std::uint64_t runningStreamBytes) const {
  RunProgress progress;
  const bool busy = queue_.Busy();
  const std::uint64_t written = busy ? runningBytesWritten : 0;
  const std::uint64_t running = busy ? runningSize_ + runningStreamBytes : 0;
  const auto waiting = static_cast<std::uint64_t>(queue_.BytesNotDispatched());
  const int waitingFiles = queue_.RowsNotDispatched();
  progress.filesDone = filesEnded_;
  progress.filesTotal = filesEnded_ + (busy ? 1 : 0) + waitingFiles;
  progress.bytesDone = bytesDone_ + std::min(written / passes_, running);
  progress.bytesTotal = bytesDone_ + running + waiting;
  progress.unitsDone = unitsDone_ + std::min<std::uint64_t>(written, running * passes_);
  progress.unitsTotal = unitsDone_ + (busy ? FileUnits(running, static_cast<int>(passes_)) : 0) +
                        waiting * passes_ + kBytesPerFileStep * static_cast<std::uint64_t>(waitingFiles);
  progress.seconds = nowMs > startMs_ ? static_cast<double>(nowMs - startMs_) / 1000.0 : 0.0;
  return progress;
}

TEraseRun::RunEnd TEraseRun::End() {
  RunEnd end;
  active_ = false;
  end.stopped = queue_.Stopping();
  if (end.stopped) {
    // The rows the stop left; a row that failed in an earlier run keeps
    // saying so.
    for (int row = std::max(queue_.NextIndex(), 0); row < queue_.Count(); ++row)
      if (queue_.At(row).state == RowState::Waiting)
        queue_.SetState(row, RowState::Stopped);
  }
  end.summary = (end.stopped ? "Stopped: " : "") + CountedText(filesEnded_, "file", "files") +
                " processed, " + std::to_string(filesErased_) + " erased";
  if (filesWithCaveats_ > 0)
    end.summary += " (" + std::to_string(filesWithCaveats_) + " with a caveat)";
  if (!end.stopped) {
    // Deepest first, so that a folder's subfolders are gone before it is tried.
    end.foldersToRemove = FolderPaths();
    folders_.clear();
    std::stable_sort(end.foldersToRemove.begin(), end.foldersToRemove.end(),
                     [](const std::wstring &a, const std::wstring &b) {
                       return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
                     });
  }
  end.foldersToList = std::exchange(foldersAfterRun_, {});
  return end;
}

std::vector<RunLine> TEraseRun::FolderTried(const std::wstring &folder, FolderOutcome outcome,
                                            const std::string &reason, std::uint32_t streamsErased) {
  std::vector<RunLine> lines;
  switch (outcome) {
  case FolderOutcome::Removed:
    lines.push_back(Info(L"Folder removed : " + folder));
    break;
  case FolderOutcome::Gone:
    break;
  case FolderOutcome::NotEmpty:
  case FolderOutcome::Failed:
    // What stays is tried again after the next run.
    folders_.push_back(AddedFolder{folder, {folder}});
    lines.push_back(
        Error(L"Folder kept : " + folder + L" : " +
              (outcome == FolderOutcome::NotEmpty ? std::wstring(L"not empty") : Utf8ToWide(reason))));
    break;
  }
  if (streamsErased > 0)
    lines.push_back(StreamsLine(folder, streamsErased));
  return lines;
}

} // namespace vanix
