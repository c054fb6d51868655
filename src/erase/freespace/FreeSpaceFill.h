#pragma once

// The free-space wipe without the platform: which drive, what it says, and
// the fill itself over a narrow view of the drive (FillVolume), so that the
// way it meets a full disk is tested natively against a simulated one.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

#include "erase/engine/DriveUse.h"
#include "erase/engine/OverwriteReach.h"
#include "util/WorkerThread.h"

namespace vanix {

// The folder that holds the fill, at the drive's root (or in another folder of
// the same drive the user can write): its name says what it is, and the
// marker file inside names it as ours, so a leftover is recognised and
// removed at the next start, and nothing else ever is.
inline constexpr std::wstring_view kFillFolderName = L"Vanix free-space wipe (temporary)";
inline constexpr std::wstring_view kFillMarkerName = L"vanix-free-space-wipe.marker";
inline constexpr std::string_view kFillMarkerText =
    "This folder holds the fill files of a Vanix free-space wipe. Vanix removes it when the wipe ends, "
    "or at its next start if it was interrupted.\r\n";

// Fill files stay below FAT32's 4 GiB limit and keep a stop quick to clean.
inline constexpr std::uint64_t kMaxFillFileBytes = 1ull << 30;
// The size of one write: large, and a multiple of every sector size.
inline constexpr std::size_t kFillChunkBytes = 4u << 20;
// The small files that take the freed file records: small enough that their
// data lives inside the record.
inline constexpr std::size_t kRecordFileBytes = 400;
inline constexpr std::uint32_t kMaxRecordFiles = 200000;
// What the fill gives back before the record files: a new file needs room in
// its folder's index, and the file table may need to grow by a step before it
// is full. These clusters have been overwritten already.
inline constexpr std::uint64_t kRecordReserveBytes = 64 * 1024;
inline constexpr double kMaxRecordSeconds = 300.0;

// "fill-00001" and "record-000001": the only names the wipe creates, and the
// only ones (with the marker) the clean-up removes.
std::wstring FillFileName(std::uint32_t index);
std::wstring RecordFileName(std::uint32_t index);
bool IsFillFolderEntry(std::wstring_view name);

// "D:", "d", "D:\" and "D:/" name drive D; anything else is not a drive.
std::optional<wchar_t> DriveLetterOf(std::wstring_view text);

// What the system says a drive is, in the words the wipe needs.
// Empty for the drives the wipe accepts (those DriveServes gives it), else why
// not.
std::string DriveRefusal(DriveKind kind);

// "4,096": digits in groups of three.
std::string GroupedNumber(std::uint64_t value);

// How a wipe ended.
struct FreeSpaceResult {
  bool Wiped = false;
  std::wstring Drive;      // "D:"
  std::string Reason;      // when not wiped
  std::uint64_t Bytes = 0; // of free space overwritten, every pass
  int Passes = 0;
  std::uint32_t Records = 0; // freed file records taken and overwritten
  std::wstring FillFolder;   // where the fill was made, for the log
  std::string Note;          // said in the log besides the result line
  double Seconds = 0;        // the whole wipe
  double RecordSeconds = 0;  // of which the file records
  // Free space the drive still reported when the fill met a full disk, which
  // no file of the user may take (a quota, space the file system holds back):
  // left unwiped, and said in the result line.
  std::uint64_t HeldBackBytes = 0;
};
// "Free space wiped : D: : 12.3 GB in 3 passes, 4,096 file records" (and
// "; 3.8 MB the drive holds back from files left unwiped") or
// "Free space not wiped : D: : <reason>".
std::wstring FreeSpaceResultText(const FreeSpaceResult &result);

// The question before a wipe: "Overwrite the free space of D: (12.3 GB)?
// While it runs, D: looks full to other programs."
// On a solid-state or flash drive it adds the drive's note, that one pass
// reaches as far as three, and what Yes (one pass) and No (three) do; where
// the passes are not the user's to choose (a policy fixes them), the note
// alone.
std::wstring FreeSpaceQuestion(const std::wstring &drive, std::uint64_t freeBytes,
                               MediumKind kind = MediumKind::Unknown, bool passesChosen = true);
// A drive in the list to choose from: "D:<tab>12.3 GB free of 40 GB".
std::wstring DriveChoiceText(const std::wstring &drive, std::uint64_t freeBytes, std::uint64_t totalBytes);

// Progress by bytes: every pass writes the free space once; the file records
// count as one cluster each.
struct FreeSpaceProgress {
  std::uint64_t BytesDone = 0;
  std::uint64_t BytesTotal = 0;
  int Pass = 0; // 1-based, 0 before the first
  int Passes = 0;
  std::uint32_t Records = 0;
};
// The bar's position, 0..kProgressScale.
int FreeSpacePosition(const FreeSpaceProgress &progress);
// "37%  pass 1 of 3, 1.5 GB of 12 GB, about 3 min left": the progress line
// and the status line, `seconds` after the wipe started.
std::string FreeSpaceProgressText(const FreeSpaceProgress &progress, double seconds);
// "Wiping the free space of D: 37%  pass 1 of 3, ...": the window's status
// line and the console's progress line during a wipe.
std::wstring FreeSpaceStatusText(const std::wstring &drive, const FreeSpaceProgress &progress,
                                 double seconds);

// What the fill asks of the drive. Files are created in the fill folder by
// index; one is open at a time.
enum class FillWrite : std::uint8_t { Ok, DiskFull, Failed };
class FillVolume {
public:
  virtual ~FillVolume() = default;
  // A new fill file (Create) or an existing one from its start (Reopen).
  virtual FillWrite Create(std::uint32_t index) = 0;
  virtual FillWrite Reopen(std::uint32_t index) = 0;
  // Writes `bytes` (a multiple of the sector size, except perhaps a file's
  // last write in a later pass) at the open file's position; `written` says
  // how many the drive took, also when it answers DiskFull.
  virtual FillWrite Write(const std::uint8_t *data, std::size_t bytes, std::size_t &written) = 0;
  // Forces the open file to the device and closes it.
  virtual bool FlushAndClose() = 0;
  // Cuts a closed fill file to `size` bytes, giving back clusters that every
  // pass has already overwritten.
  virtual bool Shrink(std::uint32_t index, std::uint64_t size) = 0;
  // A small file, written and closed.
  virtual FillWrite CreateRecord(std::uint32_t index, const std::uint8_t *data, std::size_t bytes) = 0;
  // What the last failed call met, for the reason.
  virtual std::string LastFailure() const = 0;
  virtual double Seconds() const = 0; // a clock, for the record bound
  // Free space the drive reports that no file of the user may take (a quota,
  // space the file system keeps for itself), asked once the fill is complete.
  virtual std::uint64_t HeldBackBytes() const { return 0; }
};

// A system may keep the writes of an unbuffered, write-through file in its
// cache all the same (Wine does): then nothing reaches the device until the
// file's flush, and the copy into the cache and the device's writing take
// turns. A flush started on a thread of its own every kBackgroundFlushBytes
// lets the device write while the next chunks are copied. Where the writes go
// to the device directly, such a flush has little left to do. The flush at the
// file's close stays what makes its data durable, and a flush that failed
// here makes that one fail too (a system may report a write error once only);
// so where no thread can be made, the fill goes on without this one.
inline constexpr std::uint64_t kBackgroundFlushBytes = 64ull << 20;
class BackgroundFlush {
public:
  // Forces `file` to the device: 0, or the system's error code.
  using FlushFile = std::function<std::uint32_t(void *file)>;
  explicit BackgroundFlush(FlushFile flush);
  // Lets a flush under way end, then ends the thread.
  ~BackgroundFlush() = default;
  BackgroundFlush(const BackgroundFlush &) = delete;
  BackgroundFlush &operator=(const BackgroundFlush &) = delete;

  // `bytes` more written to `file`: a flush starts when kBackgroundFlushBytes
  // have been written since the last one, unless one is running still.
  void Wrote(void *file, std::uint64_t bytes);
  // Waits until no flush runs (the file may then be closed) and starts the
  // count again. 0, or the error of a flush that failed since the last call.
  std::uint32_t Finish();

private:
  void Loop(std::stop_token stop);

  FlushFile flush_;
  std::uint64_t unflushed_ = 0; // the writer's alone
  std::mutex mutex_;
  std::condition_variable idle_;
  void *file_ = nullptr; // the file being flushed
  std::uint32_t error_ = 0;
  WorkerThread worker_; // last: starts when the rest is ready, stopped and joined first
};

struct FillPlan {
  std::uint64_t FreeBytes = 0;       // at the start
  std::uint32_t ClusterBytes = 4096; // the smallest write worth making
  std::uint32_t SectorBytes = 512;
  int Passes = 3;
  bool Records = false; // the file system keeps small files inside their records
};

struct FillOutcome {
  bool Complete = false; // every pass over all the space found
  bool Stopped = false;
  std::string Failure;             // a write or flush that failed for another reason than a full disk
  std::uint64_t BytesPerPass = 0;  // the space the first pass took
  std::uint32_t Files = 0;         // fill files made
  std::uint32_t Records = 0;       // record files made
  bool DiskFull = false;           // the first pass found no space at all
  std::uint64_t SweptBytes = 0;    // found by the last sweep, after the records
  bool OtherProgramFilled = false; // far less space was found than was free at the start
  bool RecordsBounded = false;     // the record files stopped at their count or time bound
  double RecordSeconds = 0;
  std::uint64_t HeldBackBytes = 0; // free by the drive's word once full, at least a cluster: unwiped
};

// The pattern of each pass, counted from 1 (FixedPassByte's rule): 0xAA,
// 0x55, then one random value (three passes) or one random value (one pass).
std::uint8_t PassValue(int pass, int passes, std::uint8_t randomValue);

// Fills the free space: the first pass creates files of at most
// kMaxFillFileBytes in chunks of kFillChunkBytes; where the disk is full the
// chunk halves, then smaller files take the last clusters, down to one
// cluster. Later passes rewrite those files. Each file is flushed. Then, when
// asked, small record files until the drive takes no more (bounded in count
// and time). `buffer` holds kFillChunkBytes, aligned for unbuffered writes.
// Removing the files is the caller's part, whatever the outcome.
FillOutcome FillFreeSpace(FillVolume &volume, const FillPlan &plan, std::uint8_t *buffer,
                          const std::function<std::uint8_t()> &randomValue, std::stop_token stop,
                          const std::function<void(const FreeSpaceProgress &)> &onProgress);

} // namespace vanix
