#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OpenFileNames.h"

namespace vanix {
namespace {

using namespace std::string_literals;

TEST(SplitOpenFileNames, Cases) {
  struct Case {
    std::string buffer;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"C:\\a\\one.txt\0\0"s, {"C:\\a\\one.txt"}},
      {"C:\\a\0one.txt\0two.txt\0\0"s, {"C:\\a\\one.txt", "C:\\a\\two.txt"}},
      {"C:\\\0one.txt\0two.txt\0\0"s, {"C:\\one.txt", "C:\\two.txt"}}, // root keeps one separator
      {"\0\0"s, {}},
      {""s, {}},
      {"C:\\a\0one.txt\0\0stale\0\0"s, {"C:\\a\\one.txt"}}, // stops at the double NUL
  };
  for (const Case &c : cases)
    EXPECT_EQ(SplitOpenFileNames(c.buffer), c.paths);
}

} // namespace
} // namespace vanix
