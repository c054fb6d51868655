/*
 * Pins the exact text of the log at three levels: the prefix for a severity, a single line, and
 * the whole file built from a list of lines. Times are passed in as plain values, so no clock or
 * locale affects the results.
 */
#include "log/LogFormat.h"

#include <gtest/gtest.h>

namespace vanix {
namespace {

TEST(LogFormat, LineFormat) {
  const LogTime march{2024, 3, 7, 14, 5, 9};
  // The year is cut to two digits, 1999 to 99 and 2000 to 00, and the other parts are padded with
  // zeros.
  const struct {
    int level;
    LogTime time;
    std::string separator;
    std::string message;
    std::string expected;
  } cases[] = {
      {1, march, ":", "Starting", "Info\t[24-03-07 14:05:09]\tStarting"},
      {0, march, ":", "v", "Verbose\t[24-03-07 14:05:09]\tv"},
      {2, march, ":", "e", "Error\t[24-03-07 14:05:09]\te"},
      {5, march, ":", "e", "Error\t[24-03-07 14:05:09]\te"},
      {-1, march, ":", "low", "Verbose\t[24-03-07 14:05:09]\tlow"},
      {1, march, ".", "dots", "Info\t[24-03-07 14.05.09]\tdots"}, // the locale's separator
      {1, LogTime{2000, 1, 1, 0, 0, 0}, ":", "", "Info\t[00-01-01 00:00:00]\t"},
      {1, LogTime{1999, 12, 31, 23, 59, 59}, ":", "x", "Info\t[99-12-31 23:59:59]\tx"},
      {1, march, ":", "a\r\nb\tc", "Info\t[24-03-07 14:05:09]\ta\r\nb\tc"}, // the message unchanged
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatLogLine(c.level, c.time, c.separator, c.message), c.expected);
}

TEST(LogFormat, LevelsAndPrefixes) {
  const std::pair<int, std::string> cases[] = {
      {INT32_MIN, "Verbose"}, {-1, "Verbose"}, {0, "Verbose"},       {1, "Info"},
      {2, "Error"},           {3, "Error"},    {INT32_MAX, "Error"},
  };
  for (const auto &[level, prefix] : cases)
    EXPECT_EQ(LogLevelPrefix(level), prefix) << level;
}

TEST(LogFormat, FileText) {
  EXPECT_EQ(LogFileText({}), "");
  EXPECT_EQ(LogFileText({"new", "old"}), "\xEF\xBB\xBFnew\r\nold\r\n");
  // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part of
  // the \xBF escape.
  EXPECT_EQ(LogFileText({"a\r\nb"}), "\xEF\xBB\xBF"
                                     "a\r\nb\r\n"); // one entry, two lines
  // One empty entry still gives the mark and a line break, unlike an empty list, which gives no
  // bytes.
  EXPECT_EQ(LogFileText({""}), "\xEF\xBB\xBF\r\n");
}

} // namespace
} // namespace vanix
