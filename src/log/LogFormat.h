#pragma once

// The text of the activity log: line format and file contents, free of any
// platform call so that they can be checked byte for byte anywhere.
#include <deque>
#include <string>
#include <string_view>

namespace vanix {

// A local date and time, as the clock gives it.
struct LogTime {
  int year = 0; // full year, such as 2024
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Where the log takes the time and the user's time separator from.
class LogClock {
public:
  virtual ~LogClock() = default;
  virtual LogTime Now() = 0;
  virtual std::string TimeSeparator() = 0;
};

// The level of a line, by the number the log format gives it.
enum class LogLevel : int {
  Verbose = 0, // kept only with full logging
  Info = 1,
  Error = 2,
};

// 0 Verbose, 1 Info, 2 Error: levels above 2 count as 2, below 0 as 0.
int ClampLogLevel(int level);
const char *LogLevelPrefix(int level);

// prefix TAB [yy-mm-dd hh:mm:ss] TAB message, with the given time separator.
std::string FormatLogLine(int level, const LogTime &time, std::string_view timeSeparator,
                          std::string_view message);

// The log file is UTF-8 with a byte-order mark, so that every file name shows
// as it is (an editor would otherwise take the bytes for the ANSI code page).
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The byte-order mark, then every line followed by CR LF (the last one too),
// in list order; nothing at all for no lines.
std::string LogFileText(const std::deque<std::string> &lines);

} // namespace vanix
