#include "cli/CliTexts.h"

#include <cmath>
#include <cstdio>

#include "shell/WidePath.h"

namespace vanix {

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
is an error for that item. Device and volume paths (\\.\..., \\?\GLOBALROOT...),
a bare drive letter (D:) and the root folder of a drive are never taken.

Options:
  -r, --recursive     take folders: their files, then the emptied folders
  -p, --passes 1|3    overwrite passes (default 3: 0xAA, 0x55, random)
  -n, --dry-run       print what would be erased and touch nothing
  -q, --quiet         no progress line (errors are always printed)
  -v, --verbose       one line per file
      --free-space D: overwrite the free space of drive D:
      --log FILE      write one JSON object per line per item to FILE
  -h, --help          this text
      --version       the version
  --                  every later argument is a path, even one starting with -

Exit codes:
  0  every item erased (and every folder removed)
  1  at least one item failed; each is named on stderr as
     vanixc: <path>: <reason>
  2  usage error: nothing was touched
  3  stopped by Ctrl+C or Ctrl+Break: the file being erased was finished,
     the rest left untouched, and a summary printed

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

std::string DurationText(double seconds) {
  const long long whole = std::llround(std::max(seconds, 0.0));
  if (whole < 60)
    return std::to_string(whole) + " s";
  if (whole < 3600)
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

std::string ProgressLineText(const RunProgress &progress) {
  const int percent = ProgressPosition(progress) * 100 / kProgressScale;
  return std::to_string(percent) + "%  " + RunStatusText(progress);
}

std::string SummaryText(const CliSummary &summary) {
  std::string text = summary.stopped ? "Stopped: " : "";
  text += CountedText(summary.filesErased, "file", "files") + " erased, " +
          std::to_string(summary.filesFailed) + " failed";
  if (summary.stopped)
    text += ", " + std::to_string(summary.filesNotRun) + " left untouched";
  if (summary.foldersGiven) {
    text += ", " + CountedText(summary.foldersRemoved, "folder", "folders") + " removed";
    if (summary.foldersKept > 0)
      text += ", " + std::to_string(summary.foldersKept) + " kept";
  }
  return text + ", " + ByteAmountText(summary.bytesErased) + " in " + DurationText(summary.seconds);
}

std::string DryRunSummaryText(long long files, std::uint64_t bytes, long long folders) {
  std::string text =
      "Dry run: " + CountedText(files, "file", "files") + " would be erased (" + ByteAmountText(bytes) + ")";
  if (folders > 0)
    text += ", " + CountedText(folders, "folder", "folders") + " removed";
  return text + "; nothing was touched";
}

std::string JsonString(std::wstring_view text) {
  std::string out = "\"";
  auto escape = [&out](unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  return line + "}\n";
}

} // namespace vanix
