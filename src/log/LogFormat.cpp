/*
 * Builds the text of the log from its arguments alone: one function turns level, time and message
 * into a line, another joins the held lines into the bytes of the file.
 */
#include "log/LogFormat.h"

#include <algorithm>

namespace vanix {
namespace {

void AppendTwoDigits(std::string &text, int value) {
  // The second remainder brings negative values into 0 to 99, so that two digits come out: 2024
  // gives 24, and -1 gives 99.
  value = ((value % 100) + 100) % 100;
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

} // namespace

int ClampLogLevel(int level) { return std::clamp(level, 0, 2); }

const char *LogLevelPrefix(int level) {
  static constexpr const char *kPrefixes[] = {"Verbose", "Info", "Error"};
  return kPrefixes[ClampLogLevel(level)];
}

std::string FormatLogLine(int level, const LogTime &time, std::string_view timeSeparator,
                          std::string_view message) {
  std::string line = LogLevelPrefix(level);
  // Beside prefix and message a line needs 21 bytes with one-byte separators: 2 before the date,
  // 17 for date and time, 2 after.
  line.reserve(line.size() + 24 + message.size());
  line += "\t[";
  AppendTwoDigits(line, time.year);
  line += '-';
  AppendTwoDigits(line, time.month);
  line += '-';
  AppendTwoDigits(line, time.day);
  line += ' ';
  AppendTwoDigits(line, time.hour);
  line += timeSeparator;
  AppendTwoDigits(line, time.minute);
  line += timeSeparator;
  AppendTwoDigits(line, time.second);
  line += "]\t";
  line += message;
  return line;
}

std::string LogFileText(const std::deque<std::string> &lines) {
  std::size_t size = 0;
  for (const std::string &line : lines)
    size += line.size() + 2;
  std::string text;
  if (lines.empty())
    return text;
  text.reserve(size + kUtf8ByteOrderMark.size());
  text += kUtf8ByteOrderMark;
  for (const std::string &line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

} // namespace vanix
