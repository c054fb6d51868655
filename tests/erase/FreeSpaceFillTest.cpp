/*
 * Runs the free-space fill against a drive kept in memory, so clusters, table records and seconds
 * can be counted without touching a disk. Fill hands a SimulatedVolume, a plan and a buffer to
 * FillFreeSpace; the volume checks the order of calls itself, and the tests compare the outcome
 * with what the volume holds afterwards. BackgroundFlush is tested on real threads with HeldFlush,
 * whose end the test decides. The remaining tests compare the texts for names, refusals, results,
 * questions and progress.
 */
#include "erase/freespace/FreeSpaceFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace vanix {
namespace {

// A drive in memory: space handed out in clusters, a file table with a
// number of free records, and a clock that moves with every call.
class SimulatedVolume : public FillVolume {
public:
  // Write takes whole clusters from this and Shrink gives them back; a complete fill must bring it
  // to 0.
  std::uint64_t freeBytes = 0;
  std::uint32_t cluster = 4096;
  // With the default of 0 the first CreateRecord already reports a full disk.
  std::uint32_t freeRecords = 0;
  bool shortWrites = false;             // a full disk takes part of a write and says Ok (as Wine does)
  // The default is the largest 64-bit number, so no write reaches it unless a test lowers it.
  std::uint64_t failAfterBytes = ~0ull; // a write fails for another reason from here on
  double secondsPerRecord = 0.0;
  std::uint64_t heldBack = 0; // reported free, but no file may take it (a quota, a reserve)

  std::map<std::uint32_t, std::uint64_t> sizes; // file -> length
  // Counted in whole clusters, so it is never less than the file's length.
  std::map<std::uint32_t, std::uint64_t> allocated;
  // Starts with one empty set for the first pass. Write notes its value in the last set, so there
  // must always be one; Fill adds another when the pass changes.
  std::vector<std::set<std::uint8_t>> valuesByPass{1};
  std::uint32_t flushes = 0;
  std::uint32_t shrinks = 0;
  std::uint32_t records = 0;
  std::uint64_t totalWritten = 0;
  bool open = false;

  FillWrite Create(std::uint32_t index) override {
    EXPECT_FALSE(open) << "one file open at a time";
    EXPECT_EQ(sizes.count(index), 0u) << "a file created twice";
    // Refused before anything is stored, so a file that was never made does not appear in sizes,
    // whose count is compared with the flushes.
    if (freeBytes < cluster)
      return FillWrite::DiskFull;
    current_ = index;
    position_ = 0;
    sizes[index] = 0;
    open = true;
    return FillWrite::Ok;
  }
  FillWrite Reopen(std::uint32_t index) override {
    EXPECT_FALSE(open);
    if (sizes.count(index) == 0)
      return FillWrite::Failed;
    current_ = index;
    // Back to the start while the clusters stay with the file: the next pass writes over them and
    // takes nothing from freeBytes.
    position_ = 0;
    open = true;
    return FillWrite::Ok;
  }
  // Takes only the clusters the file does not own yet. With 12,288 bytes free in clusters of 4096,
  // a first write of 1 MiB is refused whole as DiskFull; with shortWrites it takes 12,288 bytes
  // and reports Ok, and the write after it takes 0 and reports DiskFull.
  FillWrite Write(const std::uint8_t *data, std::size_t bytes, std::size_t &written) override {
    EXPECT_TRUE(open);
    written = 0;
    // Tested before the position, the clusters or the totals change, so a failed write leaves the
    // volume as it was.
    if (totalWritten + bytes > failAfterBytes)
      return FillWrite::Failed;
    const std::uint64_t end = position_ + bytes;
    // A reference into the map: a new file gets its entry of 0 here, and the assignment further
    // down updates it.
    std::uint64_t &have = allocated[current_];
    // Rounded up to whole clusters: an end at 5000 with clusters of 4096 needs 8192.
    const std::uint64_t need = (end + cluster - 1) / cluster * cluster;
    FillWrite result = FillWrite::Ok;
    std::uint64_t take = bytes;
    // False when a later pass stays inside the file's own clusters, which then costs no free
    // space.
    if (need > have) {
      const std::uint64_t grow = need - have;
      if (grow > freeBytes) {
        // What can still be written from the current position: the clusters already owned plus the
        // whole clusters that are free.
        const std::uint64_t room = have + freeBytes / cluster * cluster - position_;
        take = std::min<std::uint64_t>(room, shortWrites ? bytes : 0);
        if (!shortWrites)
          return FillWrite::DiskFull;
        result = take == 0 ? FillWrite::DiskFull : FillWrite::Ok;
      }
      // Worked out again because take may have been shortened; otherwise it equals need.
      const std::uint64_t newNeed = (position_ + take + cluster - 1) / cluster * cluster;
      if (newNeed > have) {
        freeBytes -= newNeed - have;
        have = newNeed;
      }
    }
    position_ += take;
    // The larger of the two, because a rewrite that begins at 0 must not make the file look
    // shorter.
    sizes[current_] = std::max(sizes[current_], position_);
    written = static_cast<std::size_t>(take);
    totalWritten += take;
    // The first byte stands for the whole chunk, and an empty write notes nothing.
    if (take)
      valuesByPass.back().insert(data[0]);
    return result;
  }
  bool FlushAndClose() override {
    EXPECT_TRUE(open);
    open = false;
    ++flushes;
    return true;
  }
  bool Shrink(std::uint32_t index, std::uint64_t size) override {
    EXPECT_FALSE(open);
    EXPECT_LE(size, sizes[index]);
    // Rounded up, so a cluster that is still partly used stays with the file. This keeps the
    // subtraction below from going under zero.
    const std::uint64_t keep = (size + cluster - 1) / cluster * cluster;
    freeBytes += allocated[index] - keep;
    allocated[index] = keep;
    sizes[index] = size;
    ++shrinks;
    return true;
  }
  FillWrite CreateRecord(std::uint32_t, const std::uint8_t *, std::size_t bytes) override {
    EXPECT_LE(bytes, 700u) << "a record file must stay inside its record";
    // The clock moves here and nowhere else, and does so before the table is checked, so a refused
    // record costs time as well.
    clock_ += secondsPerRecord;
    if (freeRecords == 0)
      return FillWrite::DiskFull;
    --freeRecords;
    ++records;
    return FillWrite::Ok;
  }
  std::string LastFailure() const override { return "simulated failure"; }
  double Seconds() const override { return clock_; }
  // Only reported. Write holds nothing back for it, so a test sets it apart from freeBytes.
  std::uint64_t HeldBackBytes() const override { return heldBack; }

  // Adds up lengths, not clusters, so it equals the space taken only if the files end on cluster
  // borders.
  std::uint64_t Filled() const {
    std::uint64_t total = 0;
    for (const auto &entry : sizes)
      total += entry.second;
    return total;
  }

private:
  std::uint32_t current_ = 0;
  std::uint64_t position_ = 0;
  double clock_ = 0.0;
};

struct Buffer {
  // The bytes are left unset by new, so the values the volume sees have to be put there by the
  // fill.
  std::unique_ptr<std::uint8_t[]> data{new std::uint8_t[kFillChunkBytes]};
};

// Runs a fill with 77 as its random value, so that the random pass can be recognised. The callback
// opens a new set of values whenever the pass number changes.
FillOutcome Fill(SimulatedVolume &volume, FillPlan plan, std::stop_token stop,
                 std::vector<FreeSpaceProgress> *seen = nullptr) {
  Buffer buffer;
  int lastPass = 0;
  return FillFreeSpace(
      volume, plan, buffer.data.get(), [] { return std::uint8_t{77}; }, std::move(stop),
      [&](const FreeSpaceProgress &progress) {
        // The first report opens no set, since the volume starts with one. A new pass has to be
        // reported before its first write, or its value would land in the set of the pass before.
        if (progress.Pass != lastPass && lastPass != 0)
          volume.valuesByPass.emplace_back();
        lastPass = progress.Pass;
        if (seen)
          seen->push_back(progress);
      });
}

constexpr std::uint64_t MiB = 1024 * 1024;

struct SpaceCase {
  const char *name;
  std::uint64_t freeBytes;
  std::uint32_t cluster;
  bool shortWrites;
};

TEST(FreeSpaceFill, TakesEveryFreeClusterDownToTheLast) {
  // The volume keeps only counts, so even the last case, which needs at least three fill files,
  // costs no memory to speak of.
  const SpaceCase cases[] = {
      {"several chunks and three clusters", 10 * MiB + 3 * 4096, 4096, false},
      {"less than one chunk", 5 * 4096, 4096, false},
      {"one cluster", 4096, 4096, false},
      {"nothing free", 0, 4096, false},
      {"large clusters", 9 * MiB + 64 * 1024, 64 * 1024, false},
      {"512-byte clusters", 3 * MiB + 7 * 512, 512, false},
      {"short writes at the end", 10 * MiB + 5 * 4096, 4096, true},
      {"more than one fill file", 2 * kMaxFillFileBytes + 20 * MiB + 4096, 4096, false},
  };
  for (const SpaceCase &c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedVolume volume;
    volume.freeBytes = c.freeBytes;
    volume.cluster = c.cluster;
    volume.shortWrites = c.shortWrites;
    FillPlan plan;
    plan.FreeBytes = c.freeBytes;
    plan.ClusterBytes = c.cluster;
    plan.Passes = 1;
    // An empty stop token belongs to no source, so this fill cannot be asked to stop.
    const FillOutcome outcome = Fill(volume, plan, {});
    EXPECT_EQ(outcome.Complete, c.freeBytes > 0);
    EXPECT_EQ(outcome.DiskFull, c.freeBytes == 0) << "a full drive says so";
    EXPECT_EQ(volume.freeBytes, 0u) << "clusters left unwritten";
    EXPECT_EQ(outcome.BytesPerPass, c.freeBytes);
    EXPECT_EQ(volume.Filled(), c.freeBytes);
    EXPECT_FALSE(outcome.OtherProgramFilled);
    for (const auto &entry : volume.sizes)
      EXPECT_LE(entry.second, kMaxFillFileBytes) << "fill file " << entry.first;
    // With one pass each file is opened and closed once, so the two counts must agree.
    EXPECT_EQ(volume.flushes, volume.sizes.size()) << "every file flushed";
  }
}

TEST(FreeSpaceFill, SpaceTheDriveHoldsBackIsNamedOnceTheFillIsComplete) {
  struct HeldCase {
    const char *name;
    std::uint64_t heldBack;
    bool stopped;
    std::uint64_t named;
  };
  // With clusters of 4096, 4095 bytes held back are named as 0, while 3 MiB + 4096 are named in
  // full.
  const HeldCase cases[] = {
      {"a quota or a reserve", 3 * MiB + 4096, false, 3 * MiB + 4096},
      {"less than a cluster is no space a file could take", 4095, false, 0},
      {"nothing held back", 0, false, 0},
      {"a stopped fill did not meet a full disk", 3 * MiB, true, 0},
  };
  for (const HeldCase &c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedVolume volume;
    volume.freeBytes = 10 * MiB;
    volume.heldBack = c.heldBack;
    std::stop_source stop;
    // Asked to stop before the fill begins, so it never reaches a full disk and has nothing to
    // name.
    if (c.stopped)
      stop.request_stop();
    FillPlan plan;
    plan.FreeBytes = volume.freeBytes;
    plan.Passes = 1;
    const FillOutcome outcome = Fill(volume, plan, stop.get_token());
    EXPECT_EQ(outcome.Complete, !c.stopped);
    EXPECT_EQ(outcome.HeldBackBytes, c.named);
  }
}

TEST(FreeSpaceFill, ThreePassesRewriteTheSameSpaceWithTheirValues) {
  SimulatedVolume volume;
  volume.freeBytes = 13 * MiB + 4096;
  FillPlan plan;
  plan.FreeBytes = volume.freeBytes;
  plan.Passes = 3;
  std::vector<FreeSpaceProgress> seen;
  const FillOutcome outcome = Fill(volume, plan, {}, &seen);
  ASSERT_TRUE(outcome.Complete);
  // Exactly three times the free space: later passes neither leave a part out nor take more.
  EXPECT_EQ(volume.totalWritten, 3 * plan.FreeBytes);
  // More than three sets are possible, because steps after the last pass may report a pass number
  // of their own.
  ASSERT_GE(volume.valuesByPass.size(), 3u);
  for (std::size_t pass = 3; pass < volume.valuesByPass.size(); ++pass)
    EXPECT_TRUE(volume.valuesByPass[pass].empty()) << "the last sweep found nothing more";
  EXPECT_EQ(volume.valuesByPass[0], std::set<std::uint8_t>{0xAA});
  EXPECT_EQ(volume.valuesByPass[1], std::set<std::uint8_t>{0x55});
  EXPECT_EQ(volume.valuesByPass[2], std::set<std::uint8_t>{77});
  // Each file is flushed once per pass, so every value reaches the drive before the next one
  // replaces it.
  EXPECT_EQ(volume.flushes, 3 * volume.sizes.size());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().BytesDone, seen.back().BytesTotal);
  EXPECT_EQ(seen.back().BytesTotal, 3 * plan.FreeBytes);
  // Progress may stand still between two reports but must not go back.
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_GE(seen[i].BytesDone, seen[i - 1].BytesDone);
}

TEST(FreeSpaceFill, OnePassWritesOneRandomValue) {
  SimulatedVolume volume;
  volume.freeBytes = 2 * MiB;
  FillPlan plan;
  plan.FreeBytes = volume.freeBytes;
  plan.Passes = 1;
  ASSERT_TRUE(Fill(volume, plan, {}).Complete);
  // A single pass goes straight to the random value; 0xAA and 0x55 appear only when there are
  // three.
  EXPECT_EQ(volume.valuesByPass[0], std::set<std::uint8_t>{77});
}

TEST(FreeSpaceFill, RecordFilesUntilTheTableIsFullOrTheBound) {
  struct RecordCase {
    const char *name;
    std::uint32_t freeRecords;
    double secondsPerRecord;
    std::uint32_t expected;
    bool bounded;
  };
  // At 0.01 s per record the time bound ends the work long before 100,000 records. The one extra
  // is the record whose creation takes the clock past the bound.
  const RecordCase cases[] = {
      {"a few free records", 37, 0.0, 37, false},
      {"none free", 0, 0.0, 0, false},
      {"more than the count bound", kMaxRecordFiles + 10, 0.0, kMaxRecordFiles, true},
      {"slower than the time bound", 100000, 0.01, static_cast<std::uint32_t>(kMaxRecordSeconds / 0.01) + 1,
       true},
  };
  for (const RecordCase &c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedVolume volume;
    volume.freeBytes = 1 * MiB;
    volume.freeRecords = c.freeRecords;
    volume.secondsPerRecord = c.secondsPerRecord;
    FillPlan plan;
    plan.FreeBytes = volume.freeBytes;
    plan.Passes = 1;
    plan.Records = true;
    const FillOutcome outcome = Fill(volume, plan, {});
    EXPECT_TRUE(outcome.Complete);
    // Adding 0.01 many times is not exact in floating point, so the count may be off by one.
    EXPECT_NEAR(static_cast<double>(outcome.Records), static_cast<double>(c.expected), 1.0);
    EXPECT_EQ(outcome.RecordsBounded, c.bounded);
    // Holds for the case without free records too: the room is given back before the first record
    // is tried.
    EXPECT_EQ(volume.shrinks, 1u) << "room given back for the records' index";
    EXPECT_EQ(outcome.SweptBytes, kRecordReserveBytes) << "and what they left, taken by the last sweep";
    EXPECT_EQ(volume.freeBytes, 0u);
  }
}

TEST(FreeSpaceFill, StopsWhenAskedAndSaysSo) {
  SimulatedVolume volume;
  volume.freeBytes = 40 * MiB;
  std::stop_source stop;
  FillPlan plan;
  plan.FreeBytes = volume.freeBytes;
  plan.Passes = 3;
  // Calls FillFreeSpace directly, because the callback in Fill has no way to request a stop.
  Buffer buffer;
  const FillOutcome outcome = FillFreeSpace(
      volume, plan, buffer.data.get(), [] { return std::uint8_t{1}; }, stop.get_token(),
      [&](const FreeSpaceProgress &progress) {
        if (progress.BytesDone >= 8 * MiB)
          stop.request_stop();
      });
  EXPECT_TRUE(outcome.Stopped);
  EXPECT_FALSE(outcome.Complete);
  EXPECT_FALSE(volume.open) << "the open fill file was closed";
  // The stop comes at 8 MiB of the 120 MiB planned; the limit leaves room for chunks already on
  // their way.
  EXPECT_LT(volume.totalWritten, 16 * MiB);
}

TEST(FreeSpaceFill, AFailedWriteEndsTheFillWithItsReason) {
  SimulatedVolume volume;
  volume.freeBytes = 40 * MiB;
  volume.failAfterBytes = 12 * MiB;
  FillPlan plan;
  plan.FreeBytes = volume.freeBytes;
  plan.Passes = 1;
  const FillOutcome outcome = Fill(volume, plan, {});
  EXPECT_FALSE(outcome.Complete);
  // The end of the text is what LastFailure of the volume returns.
  EXPECT_EQ(outcome.Failure, "the free space could not be written: simulated failure");
  EXPECT_FALSE(volume.open);
}

TEST(FreeSpaceFill, FarLessSpaceThanAtTheStartMeansAnotherProgramTookIt) {
  SimulatedVolume volume;
  volume.freeBytes = 30 * MiB;
  FillPlan plan;
  // The volume has only 30 MiB. The fill still counts as complete, as it took what was there, and
  // BytesPerPass gives the real amount, not the planned one.
  plan.FreeBytes = 100 * MiB; // what the drive said at the start
  plan.Passes = 1;
  const FillOutcome outcome = Fill(volume, plan, {});
  EXPECT_TRUE(outcome.Complete);
  EXPECT_TRUE(outcome.OtherProgramFilled);
  EXPECT_EQ(outcome.BytesPerPass, 30 * MiB);
}

// A flush the test holds: each call waits until the test opens the gate.
class HeldFlush {
public:
  // What each flush returns: 0 for success, anything else is the error. Set it before the first
  // flush starts.
  std::uint32_t result = 0;

  // Notes the file before it waits, so Started can see a flush that is still held. The wait
  // releases the mutex, which lets the test call Started, Files and Open meanwhile.
  std::uint32_t Flush(void *file) {
    std::unique_lock<std::mutex> lock(mutex_);
    files_.push_back(file);
    // Goes above 1 only if a second flush enters while the first is held.
    maxRunning_ = std::max(maxRunning_, ++running_);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --running_;
    return result;
  }
  // True once `calls` flushes have started (bounded: a missing one fails).
  bool Started(std::size_t calls) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return files_.size() >= calls; });
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Nothing closes the gate again, so later flushes pass straight through.
    open_ = true;
    changed_.notify_all();
  }
  // Returns a copy made under the lock, since a flush may add to the list at the same time.
  std::vector<void *> Files() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return files_;
  }
  int MaxRunning() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return maxRunning_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int running_ = 0;
  int maxRunning_ = 0;
  std::vector<void *> files_;
};

TEST(BackgroundFlush, StartsAfterEnoughBytesAndNeverTwoAtOnce) {
  HeldFlush held;
  int file = 0;
  // The flush holds a reference to held, which is declared first and so outlives it.
  BackgroundFlush flush([&](void *f) { return held.Flush(f); });
  // One byte short of the threshold, so Finish has nothing to wait for and returns 0.
  flush.Wrote(&file, kBackgroundFlushBytes - 1);
  EXPECT_EQ(flush.Finish(), 0u);
  EXPECT_TRUE(held.Files().empty()) << "a flush before enough was written";

  // Finish has reset the count, so it takes these bytes and the single one after them to reach the
  // threshold.
  flush.Wrote(&file, kBackgroundFlushBytes - 1);
  flush.Wrote(&file, 1);
  ASSERT_TRUE(held.Started(1));
  // Must return although the first flush is still held, since the gate opens only on the next
  // line. These bytes do not lead to a second flush later either.
  flush.Wrote(&file, 2 * kBackgroundFlushBytes); // while the first runs
  held.Open();
  EXPECT_EQ(flush.Finish(), 0u);
  EXPECT_EQ(held.Files(), std::vector<void *>{&file});
  EXPECT_EQ(held.MaxRunning(), 1);
}

TEST(BackgroundFlush, TheCountStartsAgainAfterFinish) {
  HeldFlush held;
  // Opened in advance, so that Finish does not wait for the test.
  held.Open();
  int first = 0, second = 0;
  BackgroundFlush flush([&](void *f) { return held.Flush(f); });
  flush.Wrote(&first, kBackgroundFlushBytes - 1);
  EXPECT_EQ(flush.Finish(), 0u);
  // Without a reset, kBackgroundFlushBytes - 1 from the first file and 1 from the second would
  // reach the threshold.
  flush.Wrote(&second, 1);
  EXPECT_EQ(flush.Finish(), 0u);
  EXPECT_TRUE(held.Files().empty()) << "the last file's bytes counted for the next";
  flush.Wrote(&second, kBackgroundFlushBytes);
  EXPECT_EQ(flush.Finish(), 0u);
  EXPECT_EQ(held.Files(), std::vector<void *>{&second});
}

TEST(BackgroundFlush, AFailedFlushIsReportedByTheNextFinishOnce) {
  HeldFlush held;
  held.result = 5;
  held.Open();
  int file = 0;
  BackgroundFlush flush([&](void *f) { return held.Flush(f); });
  flush.Wrote(&file, kBackgroundFlushBytes);
  EXPECT_EQ(flush.Finish(), 5u);
  // The error was handed over by the call before and is then forgotten, so it is not charged to
  // the next file.
  EXPECT_EQ(flush.Finish(), 0u);
}

TEST(BackgroundFlush, EndsAfterTheFlushThatRuns) {
  HeldFlush held;
  int file = 0;
  // Outside the block, because the gate has to be opened by another thread while this one waits in
  // the destructor, and that thread can be joined only afterwards.
  std::thread opener;
  {
    BackgroundFlush flush([&](void *f) { return held.Flush(f); });
    flush.Wrote(&file, kBackgroundFlushBytes);
    // If no flush was seen to start, the gate is opened here, so the destructor cannot wait for
    // ever.
    if (held.Started(1))
      opener = std::thread([&] { held.Open(); }); // while the destructor waits
    else
      held.Open();
  }
  if (opener.joinable())
    opener.join();
  EXPECT_EQ(held.Files().size(), 1u);
}

TEST(FreeSpaceTexts, NamesAndLetters) {
  // Padded with zeros to five digits for a fill file and six for a record.
  EXPECT_EQ(FillFileName(1), L"fill-00001");
  EXPECT_EQ(RecordFileName(42), L"record-000042");
  // A name counts as the fill's own only if the whole of it fits: the right number of digits,
  // nothing but digits and no extension. The marker is recognised in either letter case.
  const std::pair<const wchar_t *, bool> entries[] = {{L"fill-00001", true},
                                                      {L"record-000042", true},
                                                      {L"vanix-free-space-wipe.marker", true},
                                                      {L"VANIX-FREE-SPACE-WIPE.MARKER", true},
                                                      {L"fill-0001", false},
                                                      {L"fill-0000a", false},
                                                      {L"my notes.txt", false},
                                                      {L"record-1", false},
                                                      {L"fill-00001.txt", false}};
  // The message gives the length, because a narrow stream cannot print a wide string.
  for (const auto &[name, ours] : entries)
    EXPECT_EQ(IsFillFolderEntry(name), ours) << std::wstring(name).size();
  // A colon and one slash after the letter are optional, and the answer is in upper case. Anything
  // longer, or a first character that is no letter, gives no drive, which value_or turns into 0.
  const std::pair<const wchar_t *, wchar_t> letters[] = {{L"D:", L'D'},  {L"d", L'D'},  {L"e:\\", L'E'},
                                                         {L"Z:/", L'Z'}, {L"", 0},      {L"1:", 0},
                                                         {L"DD", 0},     {L"D:\\x", 0}, {L"\\\\srv", 0}};
  for (const auto &[text, letter] : letters)
    EXPECT_EQ(DriveLetterOf(text).value_or(0), letter);
}

TEST(FreeSpaceTexts, ReasonsForEachKindOfDrive) {
  EXPECT_EQ(DriveRefusal(DriveKind::Fixed), "");
  EXPECT_EQ(DriveRefusal(DriveKind::Removable), "");
  EXPECT_EQ(DriveRefusal(DriveKind::Missing), "no such drive");
  EXPECT_EQ(DriveRefusal(DriveKind::Network), "a network drive: only local drives are wiped");
  EXPECT_EQ(DriveRefusal(DriveKind::Optical), "an optical drive: only local drives are wiped");
  // Only that there is a reason is fixed for these two kinds, not its wording.
  EXPECT_NE(DriveRefusal(DriveKind::RamDisk), "");
  EXPECT_NE(DriveRefusal(DriveKind::Unknown), "");
}

TEST(FreeSpaceTexts, ResultLines) {
  const std::pair<std::uint64_t, const char *> numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {4096, "4,096"}, {1234567, "1,234,567"}};
  for (const auto &[value, text] : numbers)
    EXPECT_EQ(GroupedNumber(value), text);

  FreeSpaceResult wiped;
  wiped.Wiped = true;
  wiped.Drive = L"D:";
  // Units are binary: 5 times 2^30 bytes read as 5.0 GB.
  wiped.Bytes = 5ull << 30;
  wiped.Passes = 3;
  wiped.Records = 4096;
  EXPECT_EQ(FreeSpaceResultText(wiped), L"Free space wiped : D: : 5.0 GB in 3 passes, 4,096 file records");
  // One pass and one record take the singular.
  wiped.Passes = 1;
  wiped.Records = 1;
  EXPECT_EQ(FreeSpaceResultText(wiped), L"Free space wiped : D: : 5.0 GB in 1 pass, 1 file record");
  wiped.Bytes = 13207024435; // 12.3 GiB: a drive's space keeps its decimal
  EXPECT_EQ(FreeSpaceResultText(wiped), L"Free space wiped : D: : 12.3 GB in 1 pass, 1 file record");
  // What the fill met as a full disk while the drive still called it free.
  wiped.HeldBackBytes = 4026368;
  // 4,026,368 / 1,048,576 is 3.84, shown as 3.8 MB.
  EXPECT_EQ(FreeSpaceResultText(wiped),
            L"Free space wiped : D: : 12.3 GB in 1 pass, 1 file record; 3.8 MB the "
            L"drive holds back from files left unwiped");
  FreeSpaceResult refused;
  refused.Drive = L"Q:";
  refused.Reason = "no such drive";
  EXPECT_EQ(FreeSpaceResultText(refused), L"Free space not wiped : Q: : no such drive");
  // A reason that names a path in UTF-8 reads as the path.
  refused.Drive = L"D:";
  refused.Reason = "the fill could not be removed: D:\\\xD0\x94\xD0\xBC (remove it by hand)";
  EXPECT_EQ(
      FreeSpaceResultText(refused),
      L"Free space not wiped : D: : the fill could not be removed: D:\\\u0414\u043C (remove it by hand)");
}

TEST(FreeSpaceTexts, TheQuestionAndTheDriveList) {
  struct Case {
    std::uint64_t freeBytes, totalBytes;
    const wchar_t *amount, *total;
  };
  // Amounts keep one decimal below 100 and lose it above: 99.5 GB, but 512 GB. Zero is given in
  // bytes.
  const Case cases[] = {
      {13207024435, 42949672960, L"12.3 GB", L"40.0 GB"},
      {(1ull << 30) * 99 + (1ull << 29), 1ull << 40, L"99.5 GB", L"1.0 TB"},
      {(1ull << 30) * 512, 1ull << 41, L"512 GB", L"2.0 TB"},
      {0, 40ull << 20, L"0 bytes", L"40.0 MB"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FreeSpaceQuestion(L"D:", c.freeBytes),
              std::wstring(L"Overwrite the free space of D: (") + c.amount +
                  L")? While it runs, D: looks full to other programs.");
    // A tab stands between the drive and its space.
    EXPECT_EQ(DriveChoiceText(L"E:", c.freeBytes, c.totalBytes),
              std::wstring(L"E:\t") + c.amount + L" free of " + c.total);
  }
  // A drive that does not say what it is, and a hard disk, are asked as before.
  const std::wstring plain = FreeSpaceQuestion(L"D:", 1000000000);
  EXPECT_EQ(FreeSpaceQuestion(L"D:", 1000000000, MediumKind::HardDisk), plain);
  // The usual question comes first, unchanged. The added text also gives the two answers a
  // meaning: both wipe, and they differ in the number of passes.
  EXPECT_EQ(FreeSpaceQuestion(L"D:", 1000000000, MediumKind::SolidState),
            plain +
                L" D: is a solid-state drive: an overwrite cannot reach the old copies its controller keeps; "
                L"the drive's own secure erase, or encryption from the start, does. One pass reaches as far "
                L"there as three, with less wear. Yes wipes with one pass, No with three.");
}

TEST(FreeSpaceTexts, ProgressLines) {
  struct Case {
    const char *name;
    FreeSpaceProgress progress;
    double seconds;
    int position;
    const char *text;
  };
  // The percentage is cut at 100 and a total of 0 gives 0%. 50 MB in 60 s leave another 50 MB, so
  // about 1 min; after 0.5 s no time is named yet. For 1 MB left at almost 1 MB/s the text says 5
  // s, not 1. Pass 4 of 3 stands for the file records.
  const Case cases[] = {
      {"before the first pass", {0, 0, 0, 3, 0}, 0, 0, "0%  0 bytes of 0 bytes"},
      {"early: no time left yet",
       {1ull << 20, 100ull << 20, 1, 3, 0},
       0.5,
       10,
       "1%  pass 1 of 3, 1.0 MB of 100 MB"},
      {"steady: time left",
       {50ull << 20, 100ull << 20, 2, 3, 0},
       60,
       500,
       "50%  pass 2 of 3, 50 MB of 100 MB, about 1 min left"},
      {"the file records",
       {99ull << 20, 100ull << 20, 4, 3, 4096},
       100,
       990,
       "99%  4,096 file records, 99 MB of 100 MB, about 5 s left"},
      {"done beyond the total", {200, 100, 1, 1, 0}, 1, 1000, "100%  pass 1 of 1, 100 bytes of 100 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The position runs in thousandths: 50 of 100 MB is 500, and 200 of 100 bytes stays at 1000.
    EXPECT_EQ(FreeSpacePosition(c.progress), c.position);
    EXPECT_EQ(FreeSpaceProgressText(c.progress, c.seconds), c.text);
  }
  // The status line is the progress text of the same case with the drive put in front.
  EXPECT_EQ(FreeSpaceStatusText(L"D:", cases[2].progress, cases[2].seconds),
            L"Wiping the free space of D: 50%  pass 2 of 3, 50 MB of 100 MB, about 1 min left");
}

} // namespace
} // namespace vanix
