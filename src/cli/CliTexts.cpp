#include "cli/CliTexts.h"

#include <cmath>
#include <cstdio>

#include "shell/WidePath.h"

namespace vanix {

// The stop is tested first, so a stopped run with failures still returns Stopped.
CliExit ExitFor(bool stopped, long long failures) {
  if (stopped)
    return CliExit::Stopped;
  return failures > 0 ? CliExit::Failed : CliExit::Ok;
}

static std::wstring UsageBody();

std::wstring HelpText(const Policies &policies) {
  std::wstring fixed;
  if (policies.passes)
    fixed += L"  -p                  fixed to " + std::to_wstring(policies.passes->value) +
             (policies.passes->value == 1 ? L" pass" : L" passes") + L"; another number is refused\n";
  if (!FreeSpaceWipeAllowed(policies))
    fixed += L"  --free-space        turned off: refused\n";
  if (policies.logMode)
    fixed += std::wstring(L"  activity log        ") +
             (policies.logMode->value == PolicyLogMode::Off    ? L"no log file"
              : policies.logMode->value == PolicyLogMode::Full ? L"every step"
                                                               : L"information and errors") +
             L"\n";
  if (policies.eventTrail)
    fixed += std::wstring(L"  event log           ") +
             (policies.eventTrail->value == EventTrailLevel::Off ? L"nothing recorded"
              : policies.eventTrail->value == EventTrailLevel::Summaries
                  ? L"run summaries"
                  : L"run summaries and failed items by name") +
             L"\n";
  if (!fixed.empty())
    fixed = L"\nSet by your organisation's policy:\n" + fixed;
  return UsageBody() + fixed;
}

std::string PolicyRefusal(const CliOptionsView &options, const Policies &policies) {
  if (options.passes) {
    std::string refusal = PassesOptionRefusal(policies, *options.passes);
    if (!refusal.empty())
      return refusal;
  }
  if (options.freeSpace && !FreeSpaceWipeAllowed(policies))
    return std::string(
               "--free-space is refused: the free-space wipe is turned off by your organisation's policy (") +
           kPolicyFreeSpaceWipe + " in " + PolicyRootName(policies.freeSpaceWipe->scope) + "\\" +
           kPolicyKeyPath + ")";
  return {};
}

static std::wstring UsageBody() {
  return LR"(Usage: vanixc [options] [--] PATH...

Erases files so that their contents cannot be read back: each file is opened
for Vanix alone, overwritten (0xAA, 0x55, then a random byte value, each pass
flushed to the device), moved to a random name, cut to length 0 and deleted.
A file counts as erased only when all of that succeeded.

PATH is a file, or with -r a folder. Wildcards in the last part of a path
(*.tmp, report?.docx) are expanded by vanixc; a pattern that matches nothing
is an error for that item. A path is judged once it is made absolute: the
root folder of a drive or share is never taken, nor every file in it through
a wildcard (D:\*, \*, * in a root, D:\x\..\*), nor a bare drive letter (D:),
nor a device or volume path (\\.\..., \\?\PhysicalDrive0, \\?\GLOBALROOT...).
The long-path forms \\?\D:\... and \\?\UNC\server\share\... are paths like
any other.

Options:
  -r, --recursive     take folders: their files, then the emptied folders
  -p, --passes 1|3    overwrite passes (default 3: 0xAA, 0x55, random)
  -n, --dry-run       print what would be erased and touch nothing
  -q, --quiet         no progress line (errors are always printed)
  -v, --verbose       one line per file
      --free-space D: overwrite the free space of drive D:
      --recycle-bin   erase the items of your Recycle Bin on every local
                      drive (each with the file that names it), as the
                      window's Erase Recycle Bin does
      --log FILE      append one JSON object per line per item to FILE, each
                      with the run's id; FILE may not be one of the items
      --at-next-sign-in
                      erase the files at your next sign-in instead (for files
                      another program holds now); what is still held then is
                      left untouched and reported when Vanix starts next
  -h, --help          this text
      --version       the version
  --                  every later argument is a path, even one starting with -

A file whose old data an overwrite in place cannot reach is still erased but
never plainly: "OK, but compressed" and what to do are said on stderr and in
the --log record's "caveat"; a drive that is solid-state or flash is named
once. A cloud placeholder or an offline file is not fetched: it fails.

Exit codes:
  0  every item erased (and every folder removed), some perhaps with a caveat
  1  at least one item failed; each is named on stderr as
     vanixc: <path>: <reason>
  2  usage error: nothing was touched
  3  stopped by Ctrl+C or Ctrl+Break: the file being erased was finished,
     the rest left untouched, and a summary printed

Every start first removes what a killed free-space wipe left (a folder
that carries Vanix's marker) and says so on stderr.

Example: vanixc -r -q "%TEMP%\build-secrets"
)";
}

std::wstring VersionText(std::string_view version) {
  return std::wstring(kCliName) + L" " + Utf8ToWide(version) + L"\n";
}

std::wstring UsageErrorText(std::string_view error) {
  return std::wstring(kCliName) + L": " + Utf8ToWide(error) + L"\nTry 'vanixc --help' for more.\n";
}

std::wstring FailureLine(std::wstring_view path, std::string_view reason) {
  return std::wstring(kCliName) + L": " + std::wstring(path) + L": " + Utf8ToWide(reason) + L"\n";
}

std::wstring CaveatLine(std::wstring_view path, const CaveatWords &words) {
  return FailureLine(path, words.Row + ": " + words.Detail);
}

std::wstring NoteLine(std::wstring_view note) {
  return std::wstring(kCliName) + L": " + std::wstring(note) + L"\n";
}

std::wstring OnePassHint(MediumKind kind) {
  const std::wstring suggestion = OnePassSuggestion(kind);
  return suggestion.empty() ? std::wstring() : NoteLine(suggestion + L" -p 1 chooses it.");
}

std::string DurationText(double seconds) {
  // Rounded before the units are split, so 59.6 seconds become "1 min 0 s" and never "60 s".
  // Negative values count as 0.
  const long long whole = std::llround(std::max(seconds, 0.0));
  if (whole < 60)
    return std::to_string(whole) + " s";
  if (whole < 3600)
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  // From an hour on the seconds are dropped: 3850 leaves 250 after the hour, which is 4 whole
  // minutes, so "1 h 4 min".
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

std::string ProgressLineText(const RunProgress &progress) {
  // The integer division cuts the fraction off, so a run just short of its end shows 99% and not
  // 100%.
  const int percent = ProgressPosition(progress) * 100 / kProgressScale;
  return std::to_string(percent) + "%  " + RunStatusText(progress);
}

std::string SummaryText(const CliSummary &summary) {
  std::string text = summary.stopped ? "Stopped: " : "";
  if (summary.filesGiven) {
    text += CountedText(summary.filesErased, "file", "files") + " erased";
    if (summary.filesWithCaveats > 0)
      text += " (" + std::to_string(summary.filesWithCaveats) + " with a caveat)";
    text += ", " + std::to_string(summary.filesFailed) + " failed";
    if (summary.stopped)
      text += ", " + std::to_string(summary.filesNotRun) + " left untouched";
    if (summary.foldersGiven) {
      text += ", " + CountedText(summary.foldersRemoved, "folder", "folders") + " removed";
      if (summary.foldersKept > 0)
        text += ", " + std::to_string(summary.foldersKept) + " kept";
    }
    text += ", " + ByteAmountText(summary.bytesErased);
  }
  if (!summary.freeSpaceDrive.empty()) {
    // A sentence of its own when no files were named.
    text += text.empty() ? "Free space of " : summary.filesGiven ? ", free space of " : "free space of ";
    text += summary.freeSpaceDrive + (summary.freeSpaceWiped ? " wiped" : " not wiped");
  }
  return text + " in " + DurationText(summary.seconds);
}

std::string DryRunSummaryText(long long files, std::uint64_t bytes, long long folders) {
  std::string text =
      "Dry run: " + CountedText(files, "file", "files") + " would be erased (" + ByteAmountText(bytes) + ")";
  // Without folders the part is left out, so a run over plain files does not mention them.
  if (folders > 0)
    text += ", " + CountedText(folders, "folder", "folders") + " removed";
  return text + "; nothing was touched";
}

std::string JsonString(std::wstring_view text) {
  std::string out = "\"";
  auto escape = [&out](unsigned code) {
    // Holds the six characters of an escape and the closing zero. A UTF-16 unit needs four hex
    // digits at most, so 8 is enough.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Walks UTF-16 units, not characters. The order of the tests matters: a surrogate pair must be
    // recognised before the test for a lone surrogate, which would match its first half too.
    const auto c = static_cast<unsigned>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      escape(c);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // Both halves are converted together, since neither has a UTF-8 form alone: D83D DE00
      // becomes the four bytes F0 9F 98 80. The index then skips the second half.
      out += WideToUtf8(text.substr(i, 2)); // a pair: one character
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      escape(c); // alone: no UTF-8 for it, the escape keeps the name exact
    } else {
      out += WideToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

std::string JsonLine(const JsonRecord &record) {
  auto quoted = [](std::string_view utf8) { return JsonString(Utf8ToWide(utf8)); };
  std::string line = "{\"path\":" + JsonString(record.path) + ",\"kind\":" + quoted(record.kind) +
                     ",\"result\":" + quoted(record.result) + ",\"reason\":" + quoted(record.reason) +
                     ",\"bytes\":" + std::to_string(record.bytes) +
                     ",\"other_names\":" + std::to_string(record.otherNames);
  if (!record.remainingPath.empty())
    line += ",\"remaining_path\":" + JsonString(record.remainingPath);
  if (!record.caveat.empty())
    line += ",\"caveat\":" + quoted(record.caveat);
  if (record.streams > 0)
    line += ",\"streams\":" + std::to_string(record.streams) +
            ",\"stream_bytes\":" + std::to_string(record.streamBytes);
  return line + "}\n";
}

std::string RunIdText(const RunStart &start) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ-%x", start.year, start.month,
                start.day, start.hour, start.minute, start.second, start.millisecond,
                static_cast<unsigned>(start.processId));
  return text;
}

std::string JsonLineOfRun(std::string_view runId, const JsonRecord &record) {
  return "{\"run\":" + JsonString(Utf8ToWide(runId)) + "," + JsonLine(record).substr(1);
}

} // namespace vanix
