#include "log/U_Log.h"

#include "shell/Handles.h"
#include "shell/ShellOpen.h"
#include "shell/WidePath.h"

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
    wchar_t separator[8] = {};
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1)
      return ":";
    return WideToUtf8(separator);
  }
};

// The folder the file is in (a relative name has none: nothing is saved).
bool FolderExists(std::wstring folder) {
  if (!IsAbsoluteWidePath(folder))
    return false;
  if (folder.size() > 3 && folder.back() == L'\\')
    folder.pop_back();
  const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Rewrites the file in place: opened without truncation, written from the
// start, then cut to the new length. Truncating first would free the blocks
// of the old text (with the paths it names) and write the new text elsewhere,
// leaving the old lines on the device after the log is wiped.
void RewriteFileInPlace(const std::wstring &path, const std::string &bytes) {
  const FileHandle file(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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

TVexLog::TVexLog(std::wstring fileName, bool enabled, int maxLines, std::unique_ptr<LogClock> clock)
    : fileName_(std::move(fileName)), maxLines_(maxLines), enabled_(enabled), clock_(std::move(clock)) {
  if (!clock_)
    clock_ = std::make_unique<SystemLogClock>();
}

TVexLog::~TVexLog() { Save(); }

void TVexLog::Write(std::wstring_view message, LogLevel level) {
  const int number = ClampLogLevel(static_cast<int>(level));
  if (number == static_cast<int>(LogLevel::Verbose) && !enabled_)
    return;
  lines_.push_front(FormatLogLine(number, clock_->Now(), clock_->TimeSeparator(), WideToUtf8(message)));
  if (static_cast<long long>(lines_.size()) > maxLines_)
    lines_.pop_back();
  if (enabled_)
    Save();
}

void TVexLog::Save() {
  if (detached_)
    return;
  try {
    if (FolderExists(WideFolderOf(fileName_)))
      RewriteFileInPlace(fileName_, LogFileText(lines_));
  } catch (...) {
    // A log that cannot be written must never stop the program; the next save tries again.
  }
}

void TVexLog::Clear() {
  lines_.clear();
  Save();
}

void TVexLog::DetachFile() { detached_ = true; }

void TVexLog::OpenInViewer() {
  Save();
  ShellOpen(fileName_); // nothing to report when no program opens it
}

void LogWrite(TVexLog *log, std::wstring_view message, LogLevel level) {
  if (log != nullptr)
    log->Write(message, level);
}

} // namespace vanix
