#include "log/ActivityLogSession.h"

#include <exception>
#include <utility>

#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/OrmandFiles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

std::wstring FileNameFor(const std::wstring &executablePath, const Policies &policies, bool fileOurs) {
  if (!fileOurs || !LogFileAllowed(policies))
    return L"";
  return ActivityLogFileName(executablePath);
}

} // namespace

std::wstring ActivityLogFileName(const std::wstring &executablePath) {
  return LogFileIn(ProgramDataFolder(executablePath), kProductName);
}

ActivityLogSession::ActivityLogSession(const std::wstring &executablePath, const Policies &policies,
                                       bool fullLogging, LogFileEraser eraseFile, bool fileOurs)
    : executablePath_(executablePath), eraseFile_(std::move(eraseFile)),
      log_(FileNameFor(executablePath, policies, fileOurs), FullLoggingWith(policies, fullLogging),
           kMaxLines) {}

void ActivityLogSession::Write(std::wstring_view message, LogLevel level) { log_.Write(message, level); }

void ActivityLogSession::Write(const std::vector<LogEntry> &entries) {
  for (const LogEntry &entry : entries)
    log_.Write(entry.text, entry.level);
}

void ActivityLogSession::WriteStart(const StartFacts &facts) { Write(StartLines(facts)); }

bool ActivityLogSession::EraseFile() {
  if (!WritesFile() || !WideFileHasContent(FileName()))
    return true;
  return eraseFile_ && eraseFile_(FileName()); // no eraser: the text is still there
}

bool ActivityLogSession::Close(bool removeDataFolder) {
  bool erased = false;
  try {
    erased = EraseFile();
  } catch (const std::exception &) {
    // Nothing to say it in: the log is what failed, and it is emptied next
    // (a line now would be written into the file being wiped). The caller
    // hears it from the result.
  }
  // Emptied, and from here on no line and no save makes the file again.
  log_.Clear();
  log_.DetachFile();
  // A file that is not ours (turned off, or a window's) keeps its folder too.
  if (removeDataFolder && WritesFile()) {
    RemoveDataFolder(executablePath_, kProductName);
    RemoveMakerDataFolderIfEmpty();
  }
  return erased;
}

void AddPolicyLines(StartFacts &facts, const Policies &policies) {
  for (const std::string &line : PolicyLines(policies))
    facts.policyLines.push_back(Utf8ToWide(line));
  for (const std::string &problem : policies.problems)
    facts.policyProblems.push_back(Utf8ToWide(problem));
}

} // namespace vanix
