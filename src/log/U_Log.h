#pragma once

// The activity log of one run: lines held newest first and mirrored to a
// text file. Messages come in as UTF-16, like the paths they name, and are
// held and written as UTF-8 (the one conversion, made when a line is written).
#include "log/LogFormat.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace vanix {

class TVexLog {
public:
  // Nothing is read or written yet. enabled = full logging: Verbose lines are
  // kept and the file is rewritten after every line. Without a clock the
  // system's local time and the user's time separator are used.
  TVexLog(std::wstring fileName, bool enabled, int maxLines, std::unique_ptr<LogClock> clock = nullptr);
  // Saves once more.
  ~TVexLog();
  TVexLog(const TVexLog &) = delete;
  TVexLog &operator=(const TVexLog &) = delete;

  // Records one line; a Verbose one only with full logging (a number outside
  // the levels counts as the nearest one). Beyond MaxLines the oldest line
  // goes, one per write.
  void Write(std::wstring_view message, LogLevel level);
  // Writes the lines to the file when its folder exists (it is never created
  // here); a failure to write is ignored and tried again at the next save.
  void Save();
  // Empties the lines, then saves (an empty file).
  void Clear();
  // From here on nothing reaches the file: lines are still held, but no save
  // (and not the one at destruction) writes them. For the close, after the
  // file has been erased, so that nothing makes it again.
  void DetachFile();
  // Saves, then has the shell open the file with its default program.
  void OpenInViewer();

  const std::deque<std::string> &Lines() const { return lines_; } // UTF-8; index 0 is the newest
  const std::wstring &FileName() const { return fileName_; }
  int MaxLines() const { return maxLines_; }
  bool Enabled() const { return enabled_; }

private:
  std::deque<std::string> lines_;
  std::wstring fileName_;
  int maxLines_;
  bool enabled_;
  bool detached_ = false;
  std::unique_ptr<LogClock> clock_;
};

// TVexLog::Write for a log that may not exist yet: does nothing without one.
void LogWrite(TVexLog *log, std::wstring_view message, LogLevel level);

} // namespace vanix
