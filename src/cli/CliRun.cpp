#include "cli/CliRun.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>

#include "cli/CliActivityLog.h"
#include "cli/CliItems.h"
#include "cli/StopSignal.h"
#include "erase/run/EraseRecordFile.h"
#include "cli/Wildcard.h"
#include "erase/run/EraseRun.h"
#include "erase/run/EmptyFolderRemoval.h"
#include "erase/run/FolderListing.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/engine/U_Amnesia.h"
#include "settings/SettingsStore.h"
#include "log/EventLogSink.h"
#include "probes/OrmandProbes.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "wingui/PostedNotify.h"

namespace vanix {
namespace {

constexpr UINT kMsgFolderListed = WM_APP + 1;
constexpr char kInstalledName[] = "Trelvik Vanix";
constexpr std::uint64_t kProgressEveryMs = 250;

std::uint64_t NowMs() { return ::GetTickCount64(); }

// A window that only receives messages: the folder lister posts to it.
struct MessageWindowTraits {
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DestroyWindow(handle); }
};
using MessageWindow = UniqueWinHandle<MessageWindowTraits>;

class ConsoleRun {
public:
  ConsoleRun(const CliOptions &options, const Policies &policies, ConsoleStream &out, ConsoleStream &err,
             const RecordObserver &onRecord)
      : options_(options), policies_(policies), out_(out), err_(err), onRecord_(onRecord),
        progress_(err, !options.quiet), queue_(FileSystemPathKey), run_(queue_),
        method_(PassesWith(policies, options.passes) == 1 ? kEraseOnce : kEraseThreeTimes),
        trailLevel_(EventTrailWith(policies, !IsProgramInstalled(kInstalledName))),
        trail_(kTrailConsoleProgram, trailLevel_) {}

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
    const std::wstring dataFolder = GetDataFolder(WideModuleFileName(nullptr), kProductName);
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

  // The rows of the run: files and links as they are, folders listed.
  bool Gather(const std::vector<CliItem> &items) {
    std::vector<std::wstring> folders;
    for (const CliItem &item : items) {
      if (item.kind == CliItemKind::Folder) {
        folders.push_back(item.path);
        continue;
      }
      log_->Write(L"File added (command line) : " + item.path, LogLevel::Info);
      queue_.Append(item.path, item.size);
    }
    foldersGiven_ = !folders.empty();
    return folders.empty() || ListFolders(folders);
  }

  // The window's folder lister, its notices taken by a message-only window;
  // false when a stop came first.
  bool ListFolders(const std::vector<std::wstring> &roots) {
    const MessageWindow window(
        ::CreateWindowExW(0, L"Message", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    if (!window) {
      for (const std::wstring &root : roots)
        Fail(root, "the folder could not be listed", 0, "folder");
      return true;
    }
    TFolderLister lister(PostedNotify(window.get(), kMsgFolderListed));
    for (const std::wstring &root : roots) {
      log_->Write(L"Folder added : " + root, LogLevel::Info);
      lister.List(root);
    }
    std::size_t complete = 0;
    while (complete < roots.size()) {
      if (StopSignal::Requested())
        return false;
      ShowProgressText(L"Listing folders ... " + std::to_wstring(queue_.Count()) + L" files");
      // Woken by the lister's notice; the bound lets a stop be seen.
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
      bool more = true;
      while (more) {
        std::optional<ListingBatch> batch = lister.TakeBatch(more);
        if (!batch)
          break;
        for (const std::string &unreadable : batch->unreadable) {
          log_->Write(L"Folder not listed : " + Utf8ToWide(unreadable), LogLevel::Error);
          const std::size_t split = unreadable.rfind(" : ");
          Fail(Utf8ToWide(unreadable.substr(0, split)),
               split == std::string::npos ? "could not be listed" : unreadable.substr(split + 3), 0,
               "folder");
        }
        run_.FoldersListed(batch->root, batch->folders);
        for (const ListedFile &file : batch->files)
          queue_.Append(file.path, file.size);
        if (batch->complete) {
          ++complete;
          log_->Write(L"Folder listed : " + batch->root, LogLevel::Info);
        }
      }
    }
    progress_.Clear();
    return true;
  }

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
    const std::vector<std::wstring> folders = run_.FolderPaths();
    for (const std::wstring &folder : folders) {
      Say(L"would remove folder: " + folder + L"\n");
      Json(JsonRecord{folder, "folder", "would-remove", "", 0, 0, {}, {}});
    }
    if (options_.freeSpaceDrive)
      Say(L"would wipe the free space of " + *options_.freeSpaceDrive + L"\n");
    Say(Utf8ToWide(DryRunSummaryText(queue_.Count(), bytes, static_cast<long long>(folders.size()))) + L"\n");
    return ExitFor(false, failures_);
  }

  // Every row through the run object and the engine; true when stopped.
  bool Erase() {
    const std::uint8_t method = method_;
    std::map<std::wstring, MediumKind> kinds;
    for (const std::wstring &drive : run_.RowDrives())
      kinds.emplace(drive, drives_.KindOf(drive));
    run_.DrivesKnown(std::move(kinds));
    run_.Start(NowMs(), method == kEraseOnce ? 1 : kPassesPerFile);
    for (const RunLine &line : run_.DriveLines()) {
      log_->Write(line);
      err_.Write(NoteLine(line.text.substr(line.text.find(L" : ") + 3)));
    }
    for (;;) {
      if (StopSignal::Requested())
        for (const RunLine &line : run_.Stop())
          log_->Write(line);
      TEraseRun::Job job;
      const TEraseQueue::TickAction action = run_.Tick(job);
      if (action == TEraseQueue::TickAction::End)
        break;
      if (action != TEraseQueue::TickAction::Dispatch)
        continue; // not on this thread: a job ends before the next tick
      EraseOne(job, method);
    }
    TEraseRun::RunEnd end = run_.End();
    progress_.Clear();
    for (const std::wstring &folder : end.foldersToRemove)
      RemoveFolder(folder, method == kEraseOnce ? 1 : 3);
    if (end.stopped) {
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
    return end.stopped;
  }

  void EraseOne(const TEraseRun::Job &job, std::uint8_t method) {
    std::uint64_t written = 0;
    std::uint64_t streamBytes = 0;
    TAmnesia engine;
    engine.MoveToRandomName = true;
    engine.Reach = volumes_.Calls();
    engine.OnStreamsListed = [&](std::uint64_t bytes) { streamBytes = bytes; };
    engine.Witness = record_;
    engine.OnWritten = [&](std::uint64_t bytes) {
      written += bytes;
      ShowRunProgress(written, streamBytes);
    };
    ShowRunProgress(0, 0);
    const EraseReport report = engine.Erase(job.file, method, true);
    EngineReport engineReport{report.Erased,     report.Reason,        report.RemainingPath,
                              report.OtherNames, report.Note,          written,
                              report.Caveats,    report.StreamsErased, report.StreamBytes};
    const TEraseRun::JobOutcome outcome = run_.JobEnded(engineReport);
    for (const RunLine &line : outcome.lines)
      log_->Write(line);
    JsonRecord record{job.file, "file", report.Erased ? "erased" : "failed", "", job.size, report.OtherNames,
                      {},       {}};
    record.streams = report.StreamsErased;
    record.streamBytes = report.StreamBytes;
    if (report.Erased) {
      bytesErased_ += job.size + report.StreamBytes;
      const bool caveats = !outcome.caveats.empty();
      if (caveats)
        record.caveat = outcome.words.Detail;
      if (outcome.words.OwnDetail) {
        progress_.Clear();
        err_.Write(CaveatLine(job.file, outcome.words));
      }
      if (options_.verbose)
        Say(L"erased: " + job.file + (caveats ? L" (" + Utf8ToWide(outcome.words.Row) + L")" : L"") + L"\n");
    } else {
      record.reason = report.Reason.empty() ? "still exists" : report.Reason;
      if (!report.RemainingPath.empty() && report.RemainingPath != job.file)
        record.remainingPath = report.RemainingPath;
      ++failures_;
      progress_.Clear();
      std::string reason = record.reason;
      if (!record.remainingPath.empty())
        reason += " (the file is now " + WideToUtf8(record.remainingPath) + ")";
      err_.Write(FailureLine(job.file, reason));
      trail_.ItemFailed(job.file, reason);
    }
    Json(record);
  }

  void ShowRunProgress(std::uint64_t written, std::uint64_t streamBytes) {
    const std::uint64_t now = NowMs();
    if (now - lastProgressMs_ < kProgressEveryMs)
      return;
    lastProgressMs_ = now;
    progress_.Show(Utf8ToWide(ProgressLineText(run_.Progress(written, now, streamBytes))));
  }

  void RemoveFolder(const std::wstring &folder, std::size_t streamPasses) {
    const FolderTry tried = RemoveEmptyFolder(folder, streamPasses);
    const FolderOutcome outcome = tried.outcome;
    for (const RunLine &line : run_.FolderTried(folder, outcome, tried.reason, tried.streamsErased))
      log_->Write(line);
    switch (outcome) {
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
          outcome == FolderOutcome::NotEmpty ? "folder kept: not empty" : "folder kept: " + tried.reason;
      ++failures_;
      progress_.Clear();
      err_.Write(FailureLine(folder, reason));
      trail_.ItemFailed(folder, reason);
      Json(FolderRecord(folder, "kept", reason, tried));
      break;
    }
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
    summary.filesErased = run_.FilesErased();
    summary.filesWithCaveats = run_.FilesWithCaveats();
    summary.filesFailed = failures_ - foldersKept_ - (freeSpaceFailed_ ? 1 : 0);
    summary.filesNotRun = notRun_;
    summary.filesGiven = !options_.paths.empty();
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
  TEraseRun run_;
  DriveMediumCache drives_; // each drive asked once
  VolumeFactsCache volumes_;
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

  std::uint8_t method_;
  EventTrailLevel trailLevel_;
  RunTrail trail_;
};

} // namespace

CliExit RunCli(const CliOptions &options, const Policies &policies, ConsoleStream &out, ConsoleStream &err,
               const RecordObserver &onRecord) {
  return ConsoleRun(options, policies, out, err, onRecord).Run();
}

} // namespace vanix
