#include "identify/U_Version.h"

#include <gtest/gtest.h>

#include <string>

namespace vanix {
namespace {

TEST(TallixVersion, ParsesText) {
  const struct {
    std::string text;
    std::int32_t major, minor, release, build;
  } cases[] = {
      {"1.2.3.4", 1, 2, 3, 4},
      {"2.5", 2, 5, 0, 0},
      {"7", 7, 0, 0, 0},
      {"1.2.3.4.5", 1, 2, 3, 0},   // the fourth field "4.5" does not convert
      {"1.2.3.4\r\n", 1, 2, 3, 0}, // a reply body with its line break
      {"70000.1.0.0", 0, 1, 0, 0}, // above 65535
      {"65535.65535.65535.65535", 65535, 65535, 65535, 65535},
      {"65536.0.0.1", 0, 0, 0, 1},
      {"", 0, 0, 0, 0},
      {"abc", 0, 0, 0, 0},
      {"-1.0.0.0", -1, 0, 0, 0},
      {" 1. 2.$A.0x10", 1, 2, 10, 16},
      {"1..3.4", 1, 0, 3, 4},
      {"1.2.3.", 1, 2, 3, 0},
      {"1 .2.3.4", 0, 2, 3, 4}, // trailing space is a stray character
      {"....", 0, 0, 0, 0},
  };
  // Hexadecimal is read in two spellings: "$A" gives 10 and "0x10" gives 16. Leading spaces are
  // skipped, and a minus sign is kept.
  for (const auto &c : cases) {
    const TTallixVersion v(c.text);
    EXPECT_EQ(v.Major, c.major) << '"' << c.text << '"';
    EXPECT_EQ(v.Minor, c.minor) << '"' << c.text << '"';
    EXPECT_EQ(v.Release, c.release) << '"' << c.text << '"';
    EXPECT_EQ(v.Build, c.build) << '"' << c.text << '"';
  }
}

TEST(TallixVersion, SetTextReplacesAllFields) {
  // Starting from nines shows that fields absent from the new text are reset to 0, not left at 9.
  TTallixVersion v("9.9.9.9");
  v.SetText("1");
  EXPECT_EQ(v.ToText(), "1.0.0.0");
}

TEST(TallixVersion, HalvesAndText) {
  const TTallixVersion v("1.2.3.4");
  EXPECT_EQ(v.ToText(), "1.2.3.4");
  EXPECT_EQ(v.GetHigh(), 1u * 65536 + 2);
  EXPECT_EQ(v.GetLow(), 3u * 65536 + 4);
  EXPECT_EQ(v.HighText(), "65538");
  EXPECT_EQ(v.LowText(), "196612");

  const TTallixVersion top("65535.65535.65535.65535");
  EXPECT_EQ(top.HighText(), "4294967295"); // unsigned, no sign
  EXPECT_EQ(top.LowText(), "4294967295");

  const TTallixVersion negative("-1.0.0.0");
  EXPECT_EQ(negative.ToText(), "-1.0.0.0");
  // -1 * 65536 modulo 2^32 is 0xFFFF0000, the same half that 65535.0 gives, so the sign is lost in
  // this form.
  EXPECT_EQ(negative.GetHigh(), 0xFFFF0000u); // wraps
}

TEST(TallixVersion, FromHalves) {
  const TTallixVersion v(2u * 65536 + 1, 3u * 65536 + 4);
  EXPECT_EQ(v.ToText(), "2.1.3.4");
  const TTallixVersion top(0xFFFFFFFFu, 0u);
  EXPECT_EQ(top.ToText(), "65535.65535.0.0");
}

TEST(TallixVersion, IsValid) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},       {"abc", false},      {"0.0.0.0", false},
      {"0.0.0.1", true}, {"-1.0.0.0", false}, {"-1.0.0.2", true},
  };
  for (const auto &[text, valid] : cases)
    EXPECT_EQ(TTallixVersion(text).IsValid(), valid) << text;
  TTallixVersion wrapped;
  // Set directly, because parsing turns a field above 65535 into 0.
  wrapped.Major = INT32_MAX;
  wrapped.Minor = 1; // signed sum wraps to the most negative value
  EXPECT_FALSE(wrapped.IsValid());
}

TEST(TallixVersion, IsNewerThanVersion) {
  // Fields compare as numbers from the left: 1.10 is newer than 1.9, which a comparison of the
  // texts would reverse.
  const struct {
    std::string a;
    std::string b;
    bool newer;
  } cases[] = {
      {"1.10.0.0", "1.9.9.9", true}, {"1.2.3.4", "1.2.3.4", false},    {"1.2.3.5", "1.2.3.4", true},
      {"1.2.3.4", "1.2.3.5", false}, {"2.0.0.0", "1.65535.0.0", true}, {"0.0.0.0", "-1.0.0.0", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TTallixVersion(c.a).IsNewerThan(TTallixVersion(c.b)), c.newer) << c.a << " vs " << c.b;
}

TEST(TallixVersion, IsNewerThanHalvesComparesUnsigned) {
  const TTallixVersion one("1.0");
  EXPECT_EQ(one.GetHigh(), 65536u);
  // The high half decides first: 65536 beats 65535 although the low half is 0 against the largest
  // value.
  EXPECT_TRUE(one.IsNewerThan(65535u, 4294967295u));
  EXPECT_FALSE(one.IsNewerThan(65536u, 0u)); // equal
  EXPECT_TRUE(TTallixVersion("1.0.0.1").IsNewerThan(65536u, 0u));
  EXPECT_FALSE(one.IsNewerThan(65537u, 0u));
  // A high half with the top bit set is large, not negative.
  EXPECT_FALSE(one.IsNewerThan(0x80000000u, 0u));
  EXPECT_TRUE(TTallixVersion("32768.0").IsNewerThan(65536u, 0u));
}

// What the update check takes as a reply, before it compares anything.
TEST(TallixVersion, FieldsEmptyOrNegativeAreNoReply) {
  const struct {
    std::string text;
    bool taken;
  } cases[] = {
      {"4.0.2.0", true},
      {"1.2", true}, // the missing fields are padded, not empty
      {"7", true},
      {"4.0.2.5\r\n", true}, // the line break only spoils the fourth field
      {"1.2.3.4.5", true},   // as SetText reads it: a fourth field "4.5"
      {" 1. 2.$A.0x10", true},
      {"0.0.0.0", true}, // no reply either, but by its validity
      {"", false},
      {" ", false},
      {"\r\n", false},
      {"1..3.4", false},
      {"1.2.3.", false},
      {".1", false},
      {"1.2.3.\r\n", false},
      {"0.-1.0.2", false}, // the fuzzer's: newer than any version by its halves
      {"-1.0.0.5", false},
      {"1.2.3.-0", false},
      {"1. -2.3.4", false},
      {"1.$FFFFFFFF.0.0", false}, // negative through hexadecimal
      {"1.0xFFFFFFFF", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(HasNoEmptyOrNegativeField(c.text), c.taken) << '"' << c.text << '"';
  // The fuzzer's case as the halves see it, which is why it is refused.
  EXPECT_TRUE(TTallixVersion("0.-1.0.2").IsNewerThan(0xFFFEFFFFu, 0xFFFFFFFFu));
}

} // namespace
} // namespace vanix
