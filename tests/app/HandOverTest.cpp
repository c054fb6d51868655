// The hand-over bytes between two starts of the program.
#include <gtest/gtest.h>

#include "app/HandOver.h"

namespace vanix {
namespace {

using Arguments = std::vector<std::wstring>;

// Whole vectors are compared, so a lost empty string, a cut at the line break or a changed order
// fails the test.
TEST(HandOver, RoundTripKeepsEveryArgumentInOrder) {
  const Arguments cases[] = {
      {},
      {L"C:\\a.txt"},
      {L"C:\\with blanks\\b.txt", L"", L"register", L"line\r\nbreak", L"\x00E9t\x00E9 \x4E2D"},
  };
  for (const Arguments &arguments : cases) {
    const auto bytes = EncodeHandOver(arguments);
    const auto decoded = DecodeHandOver(bytes.data(), bytes.size());
    // A refused decode converts to false; stopping here keeps the next line from dereferencing an
    // empty result.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, arguments);
  }
}

TEST(HandOver, LayoutIsUtf16WithZeroTerminators) {
  // Ten bytes, low byte first: 'a' and its terminator take four, the empty argument is a
  // terminator alone, and 0xE9 with its terminator takes the last four.
  const std::vector<std::uint8_t> expected = {'a', 0, 0, 0, 0, 0, 0xE9, 0, 0, 0};
  EXPECT_EQ(EncodeHandOver({L"a", L"", L"\x00E9"}), expected);
}

TEST(HandOver, MalformedBytesAreRefused) {
  struct Case {
    const char *what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"odd byte count", {'a', 0, 0}},
      {"unterminated argument", {'a', 0, 'b', 0}},
      {"terminated, then a stray unit", {'a', 0, 0, 0, 'b', 0}},
  };
  for (const Case &c : cases)
    EXPECT_FALSE(DecodeHandOver(c.bytes.data(), c.bytes.size())) << c.what;
  EXPECT_FALSE(DecodeHandOver(nullptr, 4));
  // Null with no bytes is a valid empty list, not a refusal.
  EXPECT_EQ(DecodeHandOver(nullptr, 0), Arguments{});
}

} // namespace
} // namespace vanix
