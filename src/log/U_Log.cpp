#include "log/U_Log.h"

#include "shell/Handles.h"
#include "shell/ShellOpen.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "util/TextAndPath.h"

#include <windows.h>

namespace vanix {
namespace {

class SystemLogClock final : public LogClock {
public:
  LogTime Now() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }

  std::string TimeSeparator() override {
    char separator[8] = {};
    if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof separator) <= 1)
      return ":";
    return separator;
  }
};

bool FolderExists(const std::string &folder) {
  if (folder.empty())
    return false;
  const DWORD attributes = ::GetFileAttributesW(AnsiToWide(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Rewrites the file in place: opened without truncation, written from the
// start, then cut to the new length. Truncating first would free the blocks
// of the old text (with the paths it names) and write the new text elsewhere,
// leaving the old lines on the device after the log is wiped.
void RewriteFileInPlace(const std::string &path, const std::string &bytes) {
  const FileHandle file(::CreateFileW(AnsiToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return;
  struct CutAtEnd {
    HANDLE file;
    ~CutAtEnd() { ::SetEndOfFile(file); }
  } cut{file.get()};
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data() + offset, chunk, &written, nullptr) || written == 0)
      return;
    offset += written;
  }
}

} // namespace

TVexLog::TVexLog(std::string fileName, bool enabled, int maxLines, std::unique_ptr<LogClock> clock)
    : fileName_(std::move(fileName)), maxLines_(maxLines), enabled_(enabled), clock_(std::move(clock)) {
  if (!clock_)
    clock_ = std::make_unique<SystemLogClock>();
}

TVexLog::~TVexLog() { Save(); }

void TVexLog::Write(std::string_view message, LogLevel level) {
  const int number = ClampLogLevel(static_cast<int>(level));
  if (number == static_cast<int>(LogLevel::Verbose) && !enabled_)
    return;
  // Lines are UTF-8; a caller's text in the ANSI code page is converted.
  const std::string text = IsValidUtf8(message) ? std::string(message) : WideToUtf8(AnsiToWide(message));
  lines_.push_front(FormatLogLine(number, clock_->Now(), clock_->TimeSeparator(), text));
  if (static_cast<long long>(lines_.size()) > maxLines_)
    lines_.pop_back();
  if (enabled_)
    Save();
}

void TVexLog::Save() {
  try {
    if (FolderExists(FolderUpToAnySeparator(fileName_)))
      RewriteFileInPlace(fileName_, LogFileText(lines_));
  } catch (...) {
    // A log that cannot be written must never stop the program; the next save tries again.
  }
}

void TVexLog::Clear() {
  lines_.clear();
  Save();
}

void TVexLog::OpenInViewer() {
  Save();
  ShellOpen(AnsiToWide(fileName_)); // nothing to report when no program opens it
}

void LogWrite(TVexLog *log, std::string_view message, LogLevel level) {
  if (log != nullptr)
    log->Write(message, level);
}

} // namespace vanix
