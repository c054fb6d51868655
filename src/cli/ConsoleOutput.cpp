/*
 * Writes text to a standard stream, as UTF-16 to a console and as UTF-8 to a file or pipe, and
 * keeps one rewritable progress line on it. ProgressLine remembers the length it last showed, so
 * Clear must come before other text goes to the same screen.
 */
#include "cli/ConsoleOutput.h"

#include <algorithm>

#include "shell/WidePath.h"

namespace vanix {

ConsoleStream::ConsoleStream(DWORD which) : handle_(::GetStdHandle(which)) {
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, which is how redirected output is told apart.
  console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
}

void ConsoleStream::Write(std::wstring_view text) {
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || text.empty())
    return;
  std::wstring lines;
  lines.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // Callers pass bare line feeds: "a\n" goes out as "a\r\n".
    if (c == L'\n')
      lines += L'\r';
    lines += c;
  }
  if (console_) {
    // In slices: old consoles refuse very long writes.
    for (std::size_t offset = 0; offset < lines.size();) {
      const DWORD slice = static_cast<DWORD>(std::min<std::size_t>(lines.size() - offset, 8192));
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, lines.data() + offset, slice, &written, nullptr) || written == 0)
        return;
      // Advances by what was really taken, so a partial write continues where it ended.
      offset += written;
    }
    return;
  }
  const std::string bytes = WideToUtf8(lines);
  for (std::size_t offset = 0; offset < bytes.size();) {
    DWORD written = 0;
    const DWORD slice = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 20));
    if (!::WriteFile(handle_, bytes.data() + offset, slice, &written, nullptr) || written == 0)
      return; // a closed pipe: nothing more to say to it
    offset += written;
  }
}

ProgressLine::ProgressLine(ConsoleStream &stream, bool enabled)
    : stream_(stream), enabled_(enabled && stream.IsConsole()) {}

void ProgressLine::Show(const std::wstring &text) {
  if (!enabled_)
    return;
  std::wstring line = L"\r" + text;
  if (text.size() < shownLength_)
    line.append(shownLength_ - text.size(), L' '); // over the rest of a longer line
  stream_.Write(line);
  shownLength_ = text.size();
}

void ProgressLine::Clear() {
  if (!enabled_ || shownLength_ == 0)
    return;
  // Spaces cover the old text, and the second return leaves the cursor at the line's start.
  stream_.Write(L"\r" + std::wstring(shownLength_, L' ') + L"\r");
  shownLength_ = 0;
}

} // namespace vanix
