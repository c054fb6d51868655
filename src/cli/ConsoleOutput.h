#pragma once

// Text out of the console program: UTF-16 to a console, so that names in any
// script show as they are; UTF-8 bytes when the stream is redirected to a
// file or a pipe, for the program that reads it.
#include <windows.h>

#include <string>
#include <string_view>

namespace vanix {

class ConsoleStream {
public:
  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
  explicit ConsoleStream(DWORD which);
  bool IsConsole() const { return console_; }
  // "\n" becomes CR LF, as Windows programs write lines.
  void Write(std::wstring_view text);

private:
  HANDLE handle_;
  bool console_;
};

// The progress line: rewritten in place on stderr when stderr is a console,
// never written otherwise (a log file of a scheduled task gets no carriage
// returns). Cleared before any other text goes to the console.
class ProgressLine {
public:
  ProgressLine(ConsoleStream &stream, bool enabled);
  void Show(const std::wstring &text);
  void Clear();

private:
  ConsoleStream &stream_;
  bool enabled_;
  std::size_t shownLength_ = 0;
};

} // namespace vanix
