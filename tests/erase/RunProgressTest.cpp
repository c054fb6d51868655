/*
 * Checks the words and the bar position that tell how far a run has come, by tables of inputs and
 * expected results. The amount, time and percent texts are tried alone first; then whole
 * RunProgress values go through ProgressPosition and RunStatusText. The tests share no state.
 */
#include <gtest/gtest.h>

#include "erase/run/RunProgress.h"

namespace vanix {
namespace {

TEST(RunProgress, ByteAmountsAndTimesReadAsWords) {
  // Below 10 of a unit one decimal is shown, from there on none: 10189 bytes are 9.95 KB, which
  // already rounds to 10 KB. PB is the largest unit.
  const std::pair<std::uint64_t, const char *> amounts[] = {
      {0, "0 bytes"},         {1, "1 byte"},           {1023, "1023 bytes"},
      {1024, "1.0 KB"},       {1536, "1.5 KB"},        {10189, "10 KB"},
      {1048576, "1.0 MB"},    {12ull << 20, "12 MB"},  {(1ull << 30) * 3 / 2, "1.5 GB"},
      {1ull << 50, "1.0 PB"}, {1ull << 60, "1024 PB"},
  };
  for (const auto &[bytes, text] : amounts)
    EXPECT_EQ(ByteAmountText(bytes), text) << bytes;
  // Seconds go up to a multiple of 5, kept within 5 to 55; minutes go to the nearest, so 3599 s
  // reads as 1 h 0 min.
  const std::pair<double, const char *> times[] = {
      {-3, "about 5 s left"},         {0.4, "about 5 s left"},        {11, "about 15 s left"},
      {59.4, "about 55 s left"},      {60, "about 1 min left"},       {149, "about 2 min left"},
      {3569, "about 59 min left"},    {3599, "about 1 h 0 min left"}, {3600, "about 1 h 0 min left"},
      {7500, "about 2 h 5 min left"},
  };
  for (const auto &[seconds, text] : times)
    EXPECT_EQ(TimeLeftText(seconds), text) << seconds;
}

TEST(RunProgress, PercentTextReadsTheBarAsAReaderSaysIt) {
  struct Case {
    long long position, low, high;
    const char *text;
  };
  // Shares are rounded down, so 999 of 1000 is still 99%. An empty or reversed range gives 0%.
  const Case cases[] = {
      {0, 0, 1000, "0%"},      {9, 0, 1000, "0%"},      {10, 0, 1000, "1%"}, {999, 0, 1000, "99%"},
      {1000, 0, 1000, "100%"}, {1500, 0, 1000, "100%"}, {-3, 0, 1000, "0%"}, {15, 10, 20, "50%"},
      {5, 7, 7, "0%"},         {3, 9, 2, "0%"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PercentText(c.position, c.low, c.high), c.text)
        << c.position << " in " << c.low << ".." << c.high;
}

TEST(RunProgress, PositionAndEstimate) {
  struct Case {
    const char *name;
    RunProgress progress;
    int position;
    const char *status;
  };
  // The position is in thousandths of the units, not of the bytes: 10 of 1000 units gives 10,
  // though 1 of 1000 bytes is done.
  const Case cases[] = {
      {"nothing to do", {}, 0, "0 of 0 files, 0 bytes of 0 bytes"},
      {"just started",
       {0, 2, 0, 2 << 20, 0, 2 * FileUnits(1 << 20), 0.1},
       0,
       "0 of 2 files, 0 bytes of 2.0 MB"},
      {"too early to tell",
       {1, 2, 1 << 20, 2 << 20, FileUnits(1 << 20), 2 * FileUnits(1 << 20), 2.9},
       500,
       "1 of 2 files, 1.0 MB of 2.0 MB"},
      {"half way after 10 s",
       {1, 2, 1 << 20, 2 << 20, FileUnits(1 << 20), 2 * FileUnits(1 << 20), 10},
       500,
       "1 of 2 files, 1.0 MB of 2.0 MB, about 10 s left"},
      {"too little done to tell", {0, 1, 1, 1000, 10, 1000, 60}, 10, "0 of 1 file, 1 byte of 1000 bytes"},
      {"done beyond the total is clamped",
       {3, 3, 9, 6, 90, 60, 5},
       1000,
       "3 of 3 files, 6 bytes of 6 bytes, about 5 s left"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ProgressPosition(c.progress), c.position) << c.name;
    EXPECT_EQ(RunStatusText(c.progress), c.status) << c.name;
  }
  EXPECT_GT(FileUnits(0), 0u) << "an empty file still moves the bar";
}

} // namespace
} // namespace vanix
