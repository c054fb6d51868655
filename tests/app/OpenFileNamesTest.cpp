#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OpenFileNames.h"

namespace vanix {
namespace {

using namespace std::string_literals;

TEST(SplitOpenFileNames, Cases) {
  struct Case {
    std::wstring buffer;
    std::vector<std::wstring> paths;
  };
  const Case cases[] = {
      {L"C:\\a\\one.txt\0\0"s, {L"C:\\a\\one.txt"}},
      {L"C:\\a\0one.txt\0two.txt\0\0"s, {L"C:\\a\\one.txt", L"C:\\a\\two.txt"}},
      {L"C:\\\0one.txt\0two.txt\0\0"s, {L"C:\\one.txt", L"C:\\two.txt"}}, // root keeps one separator
      {L"\0\0"s, {}},
      {L""s, {}},
      {L"C:\\a\0one.txt\0\0stale\0\0"s, {L"C:\\a\\one.txt"}}, // stops at the double NUL
      // Names the ANSI code page cannot hold, and look-alikes of separators and
      // dots, come through unit for unit.
      {L"C:\\\u041e\u0442\u0447\u0451\u0442\0\u65e5\u672c.txt\0decoy\uff3c\uff0e\uff0e\uff3cimportant.docx\0\0"s,
       {L"C:\\\u041e\u0442\u0447\u0451\u0442\\\u65e5\u672c.txt",
        L"C:\\\u041e\u0442\u0447\u0451\u0442\\decoy\uff3c\uff0e\uff0e\uff3cimportant.docx"}},
      {L"C:\\a\0notes.txt \0trailing.\0\U0001F600.txt\0\0"s,
       {L"C:\\a\\notes.txt ", L"C:\\a\\trailing.", L"C:\\a\\\U0001F600.txt"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SplitOpenFileNames(c.buffer), c.paths);
}

} // namespace
} // namespace vanix
