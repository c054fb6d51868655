#include "cli/CliRun.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "cli/CliActivityLog.h"
#include "cli/CliItems.h"
#include "cli/StopSignal.h"
#include "erase/run/EraseRecordFile.h"
#include "cli/Wildcard.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/recyclebin/RecycleBin.h"
#include "erase/run/EraseOperation.h"
#include "settings/SettingsStore.h"
#include "log/EventLogSink.h"
#include "probes/OrmandProbes.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::uint64_t kProgressEveryMs = 250;
// How long a wait for the workers lasts at most: a Ctrl+C is seen then.
constexpr std::chrono::milliseconds kWaitBound{100};

std::uint64_t NowMs() { return ::GetTickCount64(); }

// The console's view of the erase operation: it gathers the items, waits for
// the workers' notifies on this thread and writes what the operation tells.
class ConsoleRun : private EraseObserver {
public:
  ConsoleRun(const CliOptions &options, const Policies &policies, ConsoleStream &out, ConsoleStream &err,
             const RecordObserver &onRecord)
      : options_(options), policies_(policies), out_(out), err_(err), onRecord_(onRecord),
        progress_(err, !options.quiet), queue_(FileSystemPathKey),
        method_(MethodWithPasses(PassesWith(policies, options.passes))),
        trailLevel_(EventTrailWith(policies, !IsProgramInstalled(kInstalledName))),
        trail_(kTrailConsoleProgram, trailLevel_), operation_(queue_, wake_.Notifier(), *this) {}

  CliExit Run() {
    CliItems gathered = GatherCliItems(options_.paths, options_.recursive);
    if (!gathered.usageError.empty())
      return Usage(gathered.usageError);
    if (options_.logFile)
      if (const std::string error = OpenJsonLog(*options_.logFile, gathered.items); !error.empty())
        return Usage(WideToUtf8(*options_.logFile) + ": " + error);
    StopSignal stop;
    CliActivityLog log(policies_);
    log_ = &log;
    // Made after the log, so that it is gone before a portable copy's log
    // removes the data folder.
    const std::wstring dataFolder = ProgramDataFolder(WideModuleFileName(nullptr));
    TEraseRecordFile record(dataFolder);
    record_ = &record;
    ReportInterruptedErases(dataFolder);
    Report(PolicyProblemEvents(kTrailConsoleProgram, trailLevel_, policies_.problems));
    for (const CliItemError &error : gathered.errors)
      Fail(error.path, error.reason, 0);
    if (!Gather(gathered.items)) {
      log_->Write(L"Stopped by the user", LogLevel::Info);
      notRun_ = queue_.Count();
      return Finish(true);
    }
    if (options_.dryRun)
      return DryRun();
    bool stopped = Erase();
    if (!stopped && options_.freeSpaceDrive)
      stopped = FreeSpace(*options_.freeSpaceDrive);
    // A console close waits for the wipe too: its fill must go.
    StopSignal::RunEnded();
    return Finish(stopped);
  }

private:
  CliExit Usage(const std::string &error) {
    err_.Write(UsageErrorText(error));
    return CliExit::Usage;
  }

  // The --log file, opened to append (a nightly task keeps its history);
  // why it cannot be used, or empty. It is never one of the items, nor inside
  // a folder to erase: its lines would be written into what is erased.
  std::string OpenJsonLog(const std::wstring &given, const std::vector<CliItem> &items) {
    const CliPath path = ResolveCliPath(given, AbsolutePathHere);
    if (!path.refused.empty())
      return path.refused;
    if (HasWildcard(WideNameOf(path.absolute)))
      return "the log file is named by a name, not a wildcard";
    if (const CliItem *item = ItemHoldingLog(path.absolute, items)) {
      if (item->kind == CliItemKind::Folder)
        return "the log file would be inside " + WideToUtf8(item->path) + ", which is to be erased";
      return "the log file is also one of the files to erase" + (SameAsciiTextWide(item->path, path.absolute)
                                                                     ? std::string()
                                                                     : " (" + WideToUtf8(item->path) + ")");
    }
    json_ = FileHandle(::CreateFileW(ExtendedLengthPath(path.absolute).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!json_)
      return "the log file cannot be written";
    // A last line cut short (a run that was killed while it wrote) is ended
    // first, so that every line after it is a line of its own.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(json_.get(), &size) && size.QuadPart > 0) {
      LARGE_INTEGER last{};
      last.QuadPart = size.QuadPart - 1;
      char byte = 0;
      DWORD read = 0;
      if (::SetFilePointerEx(json_.get(), last, nullptr, FILE_BEGIN) &&
          ::ReadFile(json_.get(), &byte, 1, &read, nullptr) && read == 1 && byte != '\n')
        AppendToJsonLog("\n");
    }
    runId_ = RunIdNow();
    return {};
  }

  static std::string RunIdNow() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return RunIdText(RunStart{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                              now.wMilliseconds, ::GetCurrentProcessId()});
  }

  void AppendToJsonLog(const std::string &text) {
    LARGE_INTEGER end{};
    DWORD written = 0;
    if (::SetFilePointerEx(json_.get(), end, nullptr, FILE_END))
      ::WriteFile(json_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  void Json(const JsonRecord &record) {
    if (onRecord_)
      onRecord_(record);
    if (json_)
      AppendToJsonLog(JsonLineOfRun(runId_, record));
  }

  void Say(const std::wstring &text) {
    progress_.Clear();
    out_.Write(text);
  }

  void Fail(const std::wstring &path, const std::string &reason, std::uint64_t bytes,
            const char *kind = "file") {
    ++failures_;
    progress_.Clear();
    err_.Write(FailureLine(path, reason));
    trail_.ItemFailed(path, reason);
    Json(JsonRecord{path, kind, "failed", reason, bytes, 0, {}, {}});
  }

  // The files a killed Vanix or vanixc left part-erased: named, never erased
  // here (the record that names them is outside input); they do not change
  // this run's exit code.
  void ReportInterruptedErases(const std::wstring &dataFolder) {
    for (const InterruptedErase &file : FindInterruptedErases(dataFolder)) {
      const std::string reason = InterruptedEraseReason(file.path, file.where);
      log_->Write(L"Not erased : " + file.path + L" : " + Utf8ToWide(reason), LogLevel::Error);
      progress_.Clear();
      err_.Write(FailureLine(file.path, reason));
      Json(JsonRecord{file.path,
                      "file",
                      "interrupted",
                      kInterruptedEraseReason,
                      static_cast<std::uint64_t>(std::max<std::int64_t>(file.size, 0)),
                      0,
                      file.where != file.path ? file.where : std::wstring(),
                      {}});
    }
  }

  // The rows of the run: files and links as they are, folders listed, the
  // Recycle Bin's items; false when a stop came first.
  bool Gather(const std::vector<CliItem> &items) {
    std::vector<std::pair<std::wstring, std::int64_t>> files;
    for (const CliItem &item : items) {
      if (item.kind == CliItemKind::Folder) {
        foldersGiven_ = true;
        operation_.AddFolder(item.path);
        continue;
      }
      log_->Write(L"File added (command line) : " + item.path, LogLevel::Info);
      files.emplace_back(item.path, item.size);
    }
    operation_.AddFiles(files);
    if (options_.recycleBin) {
      operation_.AddRecycleBinItems(ListCurrentUserRecycleBin());
      // A deleted folder is listed like a folder given, and removed after.
      foldersGiven_ = foldersGiven_ || operation_.Listing();
    }
    while (operation_.Listing()) {
      if (StopSignal::Requested())
        return false;
      ShowProgressText(L"Listing folders ... " + std::to_wstring(queue_.Count()) + L" files");
      // Woken by the lister's notice; the bound lets a stop be seen.
      wake_.Wait(kWaitBound);
      operation_.Pump();
    }
    progress_.Clear();
    return true;
  }

  // --- What the operation tells ---
  void Logged(const RunLine &line) override { log_->Write(line); }
  void RowsAdded(int, int) override {}
  void FolderNotListed(const std::wstring &folder, const std::string &reason) override {
    Fail(folder, reason, 0, "folder");
  }
  void ListingEnded() override {}
  void RowStarted(int) override { ShowRunProgress(); }
  void RowEnded(const RowEnd &end) override;
  void FolderTried(const std::wstring &folder, const FolderTry &tried) override;
  void RunEnded(const TEraseRun::RunEnd &end) override;

  // Shares its time stamp with ShowRunProgress, so the line is rewritten at most once in 250 ms
  // across both. A text that comes too early is dropped, not kept for later.
  void ShowProgressText(const std::wstring &text) {
    const std::uint64_t now = NowMs();
    if (now - lastProgressMs_ < kProgressEveryMs)
      return;
    lastProgressMs_ = now;
    progress_.Show(text);
  }

  CliExit DryRun() {
    std::uint64_t bytes = 0;
    for (int row = 0; row < queue_.Count(); ++row) {
      const QueueRow &file = queue_.At(row);
      bytes += static_cast<std::uint64_t>(std::max<std::int64_t>(file.size, 0));
      Say(L"would erase: " + file.file + L"\n");
      Json(
          JsonRecord{file.file, "file", "would-erase", "", static_cast<std::uint64_t>(file.size), 0, {}, {}});
    }
    const std::vector<std::wstring> folders = operation_.Run().FolderPaths();
    for (const std::wstring &folder : folders) {
      Say(L"would remove folder: " + folder + L"\n");
      Json(JsonRecord{folder, "folder", "would-remove", "", 0, 0, {}, {}});
    }
    if (options_.freeSpaceDrive)
      Say(L"would wipe the free space of " + *options_.freeSpaceDrive + L"\n");
    Say(Utf8ToWide(DryRunSummaryText(queue_.Count(), bytes, static_cast<long long>(folders.size()))) + L"\n");
    return ExitFor(false, failures_);
  }

  // Every row through the operation; true when stopped.
  bool Erase() {
    operation_.LearnDrives(drives_);
    for (const RunLine &line : operation_.Run().DriveLines())
      err_.Write(NoteLine(line.text.substr(line.text.find(L" : ") + 3)));
    operation_.settings.method = method_;
    operation_.settings.witness = record_;
    operation_.Start(NowMs());
    while (operation_.Active()) {
      if (StopSignal::Requested())
        operation_.Stop();
      wake_.Wait(kWaitBound);
      operation_.Pump();
      ShowRunProgress();
    }
    return stopped_;
  }

  void ShowRunProgress() {
    const std::uint64_t now = NowMs();
    if (!operation_.Active() || now - lastProgressMs_ < kProgressEveryMs)
      return;
    lastProgressMs_ = now;
    progress_.Show(Utf8ToWide(ProgressLineText(operation_.Progress(now))));
  }

  static JsonRecord FolderRecord(const std::wstring &folder, const char *result, const std::string &reason,
                                 const FolderTry &tried) {
    JsonRecord record{folder, "folder", result, reason, 0, 0, {}, {}};
    record.streams = tried.streamsErased;
    record.streamBytes = tried.streamBytes;
    return record;
  }

  // True when a stop ended it.
  bool FreeSpace(const std::wstring &drive) {
    log_->Write(L"Free space : " + drive, LogLevel::Info);
    if (const std::optional<wchar_t> letter = DriveLetterOf(drive)) {
      const std::wstring name{static_cast<wchar_t>(*letter & ~0x20), L':'};
      const MediumKind kind = drives_.KindOf(name);
      if (const std::wstring note = DriveNote(name, kind); !note.empty()) {
        log_->Write(L"Note : " + note, LogLevel::Info);
        progress_.Clear();
        err_.Write(NoteLine(note));
        // The user's or the organisation's choice stands; the default is
        // offered one pass.
        if (!options_.passes && !policies_.passes)
          err_.Write(OnePassHint(kind));
      }
    }
    const FreeSpaceResult result = WipeFreeSpace(
        drive, method_, progress_, [&](const std::wstring &line) { log_->Write(line, LogLevel::Info); });
    Report(FreeSpaceEvents(kTrailConsoleProgram, trailLevel_, result.Wiped, drive, result.Reason,
                           result.Bytes, result.Passes, static_cast<std::uint64_t>(result.Seconds)));
    const std::wstring line = FreeSpaceResultText(result);
    freeSpaceDrive_ = result.Drive;
    freeSpaceWiped_ = result.Wiped;
    if (!result.Note.empty())
      log_->Write(Utf8ToWide(result.Note), LogLevel::Info);
    if (result.Wiped) {
      log_->Write(line, LogLevel::Info);
      Say(line + L"\n");
      Json(JsonRecord{drive, "free-space", "wiped", "", result.Bytes, 0, {}, {}});
      return false;
    }
    log_->Write(line, LogLevel::Error);
    if (StopSignal::Requested()) {
      Say(line + L"\n");
      Json(JsonRecord{drive, "free-space", "stopped", result.Reason, 0, 0, {}, {}});
      return true;
    }
    Fail(drive, result.Reason, 0, "free-space");
    freeSpaceFailed_ = true;
    return false;
  }

  CliExit Finish(bool stopped) {
    CliSummary summary;
    summary.filesErased = operation_.Run().FilesErased();
    summary.filesWithCaveats = operation_.Run().FilesWithCaveats();
    summary.filesFailed = failures_ - foldersKept_ - (freeSpaceFailed_ ? 1 : 0);
    summary.filesNotRun = notRun_;
    summary.filesGiven = !options_.paths.empty() || options_.recycleBin;
    if (options_.freeSpaceDrive)
      summary.freeSpaceDrive =
          WideToUtf8(freeSpaceDrive_.empty() ? *options_.freeSpaceDrive : freeSpaceDrive_);
    summary.freeSpaceWiped = freeSpaceWiped_;
    summary.foldersGiven = foldersGiven_;
    summary.foldersRemoved = foldersRemoved_;
    summary.foldersKept = foldersKept_;
    summary.bytesErased = bytesErased_;
    summary.seconds = static_cast<double>(NowMs() - startMs_) / 1000.0;
    summary.stopped = stopped;
    Say(Utf8ToWide(SummaryText(summary)) + L"\n");
    RunTrail::Counts counts;
    counts.filesErased = summary.filesErased;
    counts.filesFailed = failures_ - foldersKept_;
    counts.filesNotRun = summary.filesNotRun;
    counts.foldersRemoved = summary.foldersRemoved;
    counts.foldersKept = summary.foldersKept;
    counts.bytesErased = summary.bytesErased;
    counts.seconds = static_cast<std::uint64_t>(summary.seconds);
    counts.stopped = stopped;
    Report(trail_.End(counts));
    return ExitFor(stopped, failures_);
  }

  // The system's event log; a refused event is said in the activity log.
  void Report(const std::vector<TrailEvent> &events) {
    if (events.empty())
      return;
    EventLogSink sink;
    const std::size_t written = sink.Report(events);
    if (written < events.size() && log_)
      log_->Write(L"Event log : " + std::to_wstring(events.size() - written) + L" of " +
                      std::to_wstring(events.size()) + L" events not written",
                  LogLevel::Error);
  }

  const CliOptions &options_;
  const Policies &policies_;
  ConsoleStream &out_;
  ConsoleStream &err_;
  const RecordObserver &onRecord_;
  ProgressLine progress_;
  TEraseQueue queue_;
  NotifyWait wake_;
  DriveMediumCache drives_; // each drive asked once
  CliActivityLog *log_ = nullptr;
  TEraseRecordFile *record_ = nullptr;
  FileHandle json_;
  std::string runId_;
  std::uint64_t startMs_ = NowMs();
  std::uint64_t lastProgressMs_ = 0;
  long long failures_ = 0;
  long long notRun_ = 0;
  long long foldersRemoved_ = 0;
  long long foldersKept_ = 0;
  bool foldersGiven_ = false;
  std::uint64_t bytesErased_ = 0;
  std::wstring freeSpaceDrive_; // as the wipe named it, once it ran
  bool freeSpaceWiped_ = false;
  bool freeSpaceFailed_ = false; // counted in failures_, not a file
  bool stopped_ = false;         // the erase run was stopped

  std::uint8_t method_;
  EventTrailLevel trailLevel_;
  RunTrail trail_;
  // Last: its threads end before what they report to goes.
  EraseOperation operation_;
};

void ConsoleRun::RowEnded(const RowEnd &end) {
  const EraseReport &report = end.report;
  const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(end.size, 0));
  JsonRecord record{end.file, "file", report.erased ? "erased" : "failed", "", size, report.otherNames,
                    {},       {}};
  record.streams = report.streamsErased;
  record.streamBytes = report.streamBytes;
  if (report.erased) {
    bytesErased_ += size + report.streamBytes;
    const bool caveats = !end.outcome.caveats.empty();
    if (caveats)
      record.caveat = end.outcome.words.Detail;
    if (end.outcome.words.OwnDetail) {
      progress_.Clear();
      err_.Write(CaveatLine(end.file, end.outcome.words));
    }
    if (options_.verbose)
      Say(L"erased: " + end.file + (caveats ? L" (" + Utf8ToWide(end.outcome.words.Row) + L")" : L"") +
          L"\n");
  } else {
    record.reason = report.reason.empty() ? "still exists" : report.reason;
    if (!report.remainingPath.empty() && report.remainingPath != end.file)
      record.remainingPath = report.remainingPath;
    ++failures_;
    progress_.Clear();
    std::string reason = record.reason;
    if (!record.remainingPath.empty())
      reason += " (the file is now " + WideToUtf8(record.remainingPath) + ")";
    err_.Write(FailureLine(end.file, reason));
    trail_.ItemFailed(end.file, reason);
  }
  Json(record);
}

void ConsoleRun::FolderTried(const std::wstring &folder, const FolderTry &tried) {
  switch (tried.outcome) {
  case FolderOutcome::Removed:
    ++foldersRemoved_;
    if (options_.verbose)
      Say(L"removed folder: " + folder + L"\n");
    Json(FolderRecord(folder, "removed", "", tried));
    break;
  case FolderOutcome::Gone:
    break;
  case FolderOutcome::NotEmpty:
  case FolderOutcome::Failed:
    ++foldersKept_;
    const std::string reason =
        tried.outcome == FolderOutcome::NotEmpty ? "folder kept: not empty" : "folder kept: " + tried.reason;
    ++failures_;
    progress_.Clear();
    err_.Write(FailureLine(folder, reason));
    trail_.ItemFailed(folder, reason);
    Json(FolderRecord(folder, "kept", reason, tried));
    break;
  }
}

void ConsoleRun::RunEnded(const TEraseRun::RunEnd &end) {
  progress_.Clear();
  stopped_ = end.stopped;
  if (!end.stopped)
    return;
  for (int row = 0; row < queue_.Count(); ++row)
    if (queue_.At(row).state == RowState::Stopped) {
      ++notRun_;
      Json(JsonRecord{queue_.At(row).file,
                      "file",
                      "stopped",
                      "stopped before this file",
                      static_cast<std::uint64_t>(queue_.At(row).size),
                      0,
                      {},
                      {}});
    }
}

} // namespace

CliExit RunCli(const CliOptions &options, const Policies &policies, ConsoleStream &out, ConsoleStream &err,
               const RecordObserver &onRecord) {
  return ConsoleRun(options, policies, out, err, onRecord).Run();
}

} // namespace vanix
