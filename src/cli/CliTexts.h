#pragma once

// What the console program says: help, errors, progress, the summary, the
// JSON lines of --log, and the exit code. Windows-free, so every text is
// checked natively; the console layer only writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "erase/engine/OverwriteReach.h"
#include "erase/run/RunProgress.h"
#include "settings/MachinePolicy.h"

namespace vanix {

inline constexpr wchar_t kCliName[] = L"vanixc";

// What of the command line the policies may refuse.
struct CliOptionsView {
  std::optional<int> passes;
  bool freeSpace = false;
};

// The exit codes a script reads. A file erased with a caveat (compressed, on
// a solid-state drive) is erased: 0, with the caveat on stderr and in the
// JSON log. A code of its own would make every run on a solid-state drive a
// failure for the scripts and scheduled tasks that stop at any other code.
enum class CliExit : int {
  Ok = 0,      // every item erased (some perhaps with a caveat), every folder removed
  Failed = 1,  // at least one item failed (each named on stderr)
  Usage = 2,   // the command line is wrong: nothing was touched
  Stopped = 3, // Ctrl+C or Ctrl+Break: the running file finished, the rest untouched
};
// A stop outranks failures: a stopped run did not do all it was asked.
CliExit ExitFor(bool stopped, long long failures);

// With the policies in force said after the options they fix.
std::wstring HelpText(const Policies &policies = {});
// Why an option is refused under the policies, or empty: a -p that differs
// from the fixed number of passes, --free-space where the wipe is off.
std::string PolicyRefusal(const CliOptionsView &options, const Policies &policies);
std::wstring VersionText(std::string_view version);
// "vanixc: <what>" and a pointer to --help.
std::wstring UsageErrorText(std::string_view error);
// "vanixc: <path>: <reason>".
std::wstring FailureLine(std::wstring_view path, std::string_view reason);
// "vanixc: <path>: OK, but compressed: NTFS-compressed: ...": a file erased
// with a caveat of its own, on stderr.
std::wstring CaveatLine(std::wstring_view path, const CaveatWords &words);
// "vanixc: <note>": a drive's note, once a run, on stderr.
std::wstring NoteLine(std::wstring_view note);
// After the note on a solid-state or flash drive, when no -p was given.
std::wstring OnePassHint(MediumKind kind);

// "9 s", "2 min 5 s", "1 h 4 min".
std::string DurationText(double seconds);
// "37%  3 of 10 files, 1.5 MB of 20 MB, about 3 min left": the rewritten
// progress line.
std::string ProgressLineText(const RunProgress &progress);

struct CliSummary {
  long long filesErased = 0;
  long long filesWithCaveats = 0; // of those erased
  long long filesFailed = 0;      // failed erases and items that could not be taken
  long long filesNotRun = 0;      // left untouched by a stop
  long long foldersRemoved = 0;
  long long foldersKept = 0;
  bool foldersGiven = false;     // a folder was named: its count is said
  std::uint64_t bytesErased = 0; // the sizes of the files erased
  double seconds = 0;
  bool stopped = false;
  bool filesGiven = true; // files or folders were named: their counts are said
  // The drive whose free space was to be wiped ("E:"), empty when none was;
  // its failure is not counted in filesFailed.
  std::string freeSpaceDrive;
  bool freeSpaceWiped = false;
};
// "12 files erased, 1 failed, 2 folders removed, 1.4 GB in 9 s";
// "12 files erased (2 with a caveat), 0 failed, 1.4 GB in 9 s";
// "Stopped: 3 files erased, 0 failed, 7 left untouched, 3.0 MB in 2 s";
// "Free space of E: wiped in 55 s";
// "2 files erased, 0 failed, 3.0 MB, free space of E: wiped in 58 s".
std::string SummaryText(const CliSummary &summary);
// "Dry run: 12 files would be erased (1.4 GB), 2 folders removed; nothing was touched".
std::string DryRunSummaryText(long long files, std::uint64_t bytes, long long folders);

// One object per line for other programs (--log): path, kind ("file" or
// "folder"), result ("erased", "failed", "stopped", "would-erase",
// "removed", "kept", "would-remove"; "interrupted" for a file an earlier,
// killed run left part-erased), reason ("" when none), bytes (the
// file's size), other_names (further hard links whose shared content was
// erased), remaining_path when a failed file was left under another name,
// and caveat when an erased file had one (what an overwrite could not reach
// and what to do, the words of the log).
struct JsonRecord {
  std::wstring path;
  std::string kind = "file";
  std::string result;
  std::string reason;
  std::uint64_t bytes = 0;
  std::uint32_t otherNames = 0;
  std::wstring remainingPath;
  std::string caveat;
  // Named data streams erased with the file or folder, and their bytes
  // (written only when there were any).
  std::uint32_t streams = 0;
  std::uint64_t streamBytes = 0;
};
// UTF-8, ending in "\n". Names are kept exactly: a lone surrogate (a name no
// UTF-8 can carry) is written as its \u escape.
std::string JsonLine(const JsonRecord &record);
std::string JsonString(std::wstring_view text);

// Every line a run appends to the --log file starts with the run's id, so that
// the runs of a log kept over many nights stay apart: the run's start in UTC
// and its process id, "2027-01-03T02:00:00.015Z-1a2c".
struct RunStart {
  unsigned year, month, day, hour, minute, second, millisecond;
  std::uint32_t processId;
};
std::string RunIdText(const RunStart &start);
// {"run":"<id>","path":...}: JsonLine with the run's id in front.
std::string JsonLineOfRun(std::string_view runId, const JsonRecord &record);

} // namespace vanix
