// Command-line quoting: the text for each kind of argument, and under Windows
// the system's own splitter reading every argument back unchanged.
#include <gtest/gtest.h>

#include "shell/CommandLineQuoting.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

#include <string>
#include <vector>

namespace vanix {
namespace {

struct QuotingCase {
  std::wstring argument;
  std::wstring quoted;
};

const std::vector<QuotingCase> kCases = {
    {L"plain", L"plain"},
    {L"C:\\folder\\file.txt", L"C:\\folder\\file.txt"}, // backslashes alone stay
    {L"", L"\"\""},
    {L"two words", L"\"two words\""},
    {L"tab\there", L"\"tab\there\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"C:\\with space\\", L"\"C:\\with space\\\\\""}, // a trailing backslash before the closing quote
    {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},         // backslashes before an inner quote
    {L"C:\\a b\\c\\d", L"\"C:\\a b\\c\\d\""},         // inner backslashes untouched
};

TEST(CommandLineQuoting, Table) {
  for (const QuotingCase &c : kCases)
    EXPECT_EQ(QuoteCommandLineArgument(c.argument), c.quoted);
}

#if defined(_WIN32)
TEST(CommandLineQuoting, SystemSplitterReadsEveryArgumentBack) {
  std::wstring commandLine = L"program.exe";
  for (const QuotingCase &c : kCases)
    commandLine += L" " + QuoteCommandLineArgument(c.argument);
  int count = 0;
  wchar_t **arguments = ::CommandLineToArgvW(commandLine.c_str(), &count);
  ASSERT_NE(arguments, nullptr);
  ASSERT_EQ(count, static_cast<int>(kCases.size()) + 1);
  for (std::size_t i = 0; i < kCases.size(); ++i)
    EXPECT_EQ(std::wstring(arguments[i + 1]), kCases[i].argument) << i;
  ::LocalFree(arguments);
}
#endif

} // namespace
} // namespace vanix
