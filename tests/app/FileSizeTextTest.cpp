/*
 * Checks the text FormatFileSize gives for byte counts on both sides of its unit and rounding
 * boundaries, and with a comma as the decimal separator.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/FileSizeText.h"

namespace vanix {
namespace {

struct SizeCase {
  std::int64_t size;
  const char *text;
};

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = KiB * KiB;
constexpr std::int64_t GiB = MiB * KiB;
constexpr std::int64_t TiB = GiB * KiB;

// In the Kb. rows, a number below 1000 is rounded to three significant digits: 10000 / 1024 =
// 9.766 gives 9.77. From 1000 on the fraction is dropped: 1048575 / 1024 = 1023.999 gives 1023.
TEST(FormatFileSize, BoundaryTable) {
  const SizeCase cases[] = {
      {0, "0    b."},
      {5, "5    b."},
      {1023, "1023 b."},
      {1024, "1 Kb."},
      {1536, "1.5 Kb."},
      {10000, "9.77 Kb."},
      {1023487, "999 Kb."},   // just below 999.5 KiB
      {1023488, "1E003 Kb."}, // 999.5 KiB: three digits round to 1000
      {1023999, "1E003 Kb."},
      {1024000, "1000 Kb."},
      {1048575, "1023 Kb."},
      {1048576, "1 Mb."},
      {MiB * 1000 - MiB / 2, "1E003 Mb."},
      {GiB, "1 Gb."},
      {4 * GiB + 1, "4 Gb."},
      {5 * GiB + GiB / 4, "5.25 Gb."},
      {TiB - 1, "1023 Gb."}, // 1023.99... Gb.: the fraction is dropped
      {TiB, "1 Tb."},
      {999 * TiB, "999 Tb."},
      {1000 * TiB, "1000 Tb."},
      {5000 * TiB, "5000 Tb."}, // Tb. is the last unit, however large
      {INT64_MAX, "8388608 Tb."},
  };
  for (const SizeCase &c : cases)
    EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

TEST(FormatFileSize, UsesTheDecimalSeparatorGiven) {
  EXPECT_EQ(FormatFileSize(1536, ','), "1,5 Kb.");
  EXPECT_EQ(FormatFileSize(10000, ','), "9,77 Kb.");
  // A whole number of units shows no separator at all.
  EXPECT_EQ(FormatFileSize(1024, ','), "1 Kb.");
}

} // namespace
} // namespace vanix
