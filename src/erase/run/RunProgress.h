#pragma once

// The progress of an erase run, counted in bytes: what the progress bar and
// the taskbar button show, and the status line under the list.
#include <cstdint>
#include <optional>
#include <string>

namespace vanix {

// Every pass writes the whole file; three passes unless a run takes one.
inline constexpr int kPassesPerFile = 3;
// What one file costs beyond its bytes (opening, moving, deleting), counted as
// bytes written: without it a run over empty files would not move the bar.
inline constexpr std::uint64_t kBytesPerFileStep = 64 * 1024;
// The progress bar's range.
inline constexpr int kProgressScale = 1000;

struct RunProgress {
  int filesDone = 0;           // ended, OK or Failed
  int filesTotal = 0;          // done, running and waiting
  std::uint64_t bytesDone = 0; // of the files' sizes, the running file's part included
  std::uint64_t bytesTotal = 0;
  std::uint64_t unitsDone = 0; // bytes written (all passes) plus a step per ended file
  std::uint64_t unitsTotal = 0;
  double seconds = 0; // since the run started
};

// "1 file", "3 files": the count with the word for one or for many.
std::string CountedText(long long count, const char *one, const char *many);
// The work one file of `size` bytes stands for, with `passes` over it.
std::uint64_t FileUnits(std::uint64_t size, int passes = kPassesPerFile);
// The bar's position for the units done, 0..kProgressScale.
int ProgressPosition(const RunProgress &progress);
// The time left, once the pace is steady enough to tell (a few seconds in
// and a little of the work done); empty before.
std::optional<double> SecondsLeft(const RunProgress &progress);
// "1.5 MB", "12 KB", "512 bytes".
std::string ByteAmountText(std::uint64_t bytes);
// "12.3 GB", "512 GB": a drive's space, one decimal below 100 of a unit,
// where a whole number would hide gigabytes.
std::string DriveAmountText(std::uint64_t bytes);
// "about 40 s left", "about 3 min left", "about 2 h 5 min left".
std::string TimeLeftText(double seconds);
// "3 of 10 files, 1.5 MB of 20 MB, about 3 min left".
std::string RunStatusText(const RunProgress &progress);
// A bar's position between low and high as a reader says it: "42%", whole
// percents rounded down, so that 100% means done.
std::string PercentText(long long position, long long low, long long high);

} // namespace vanix
