#include "erase/run/RunProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vanix {

namespace {

constexpr double kSteadyAfterSeconds = 3.0;
constexpr double kSteadyAfterFraction = 0.02;

} // namespace

std::string CountedText(long long count, const char *one, const char *many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::uint64_t FileUnits(std::uint64_t size, int passes) {
  return size * static_cast<std::uint64_t>(passes) + kBytesPerFileStep;
}

int ProgressPosition(const RunProgress &progress) {
  if (progress.unitsTotal == 0)
    return 0;
  const std::uint64_t done = std::min(progress.unitsDone, progress.unitsTotal);
  return static_cast<int>(static_cast<long double>(done) * kProgressScale / progress.unitsTotal);
}

std::optional<double> SecondsLeft(const RunProgress &progress) {
  if (progress.unitsTotal == 0 || progress.seconds < kSteadyAfterSeconds)
    return std::nullopt;
  const double fraction = static_cast<double>(std::min(progress.unitsDone, progress.unitsTotal)) /
                          static_cast<double>(progress.unitsTotal);
  if (fraction < kSteadyAfterFraction)
    return std::nullopt;
  return progress.seconds * (1.0 - fraction) / fraction;
}

namespace {

// The amount in the largest unit below it, with one decimal while the value
// stays below `decimalsBelow` (never "10.0" for a limit of 10).
std::string AmountText(std::uint64_t bytes, double decimalsBelow) {
  if (bytes < 1024)
    return CountedText(static_cast<long long>(bytes), "byte", "bytes");
  const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(units)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  if (value < decimalsBelow - 0.05)
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  else
    std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
  return text;
}

} // namespace

std::string ByteAmountText(std::uint64_t bytes) { return AmountText(bytes, 10.0); }

std::string DriveAmountText(std::uint64_t bytes) { return AmountText(bytes, 100.0); }

std::string TimeLeftText(double seconds) {
  const long long whole = std::llround(std::max(seconds, 0.0));
  if (whole < 60) {
    // In steps of 5 s: a count-down of single seconds only flickers.
    const long long rounded = std::max<long long>(5, (whole + 4) / 5 * 5);
    return "about " + std::to_string(std::min<long long>(rounded, 55)) + " s left";
  }
  const long long minutes = (whole + 30) / 60;
  if (minutes < 60)
    return "about " + std::to_string(minutes) + " min left";
  return "about " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left";
}

std::string RunStatusText(const RunProgress &progress) {
  std::string text = std::to_string(progress.filesDone) + " of " +
                     CountedText(progress.filesTotal, "file", "files") + ", " +
                     ByteAmountText(std::min(progress.bytesDone, progress.bytesTotal)) + " of " +
                     ByteAmountText(progress.bytesTotal);
  if (const std::optional<double> left = SecondsLeft(progress))
    text += ", " + TimeLeftText(*left);
  return text;
}

std::string PercentText(long long position, long long low, long long high) {
  if (high <= low)
    return "0%";
  const long long done = std::clamp(position, low, high) - low;
  return std::to_string(done * 100 / (high - low)) + "%";
}

} // namespace vanix
