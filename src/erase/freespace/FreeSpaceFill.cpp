#include "erase/freespace/FreeSpaceFill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <utility>
#include <vector>

#include "erase/engine/EraseMethod.h"
#include "erase/engine/EraseNames.h"
#include "erase/run/RunProgress.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::wstring_view kFillPrefix = L"fill-";
constexpr std::wstring_view kRecordPrefix = L"record-";

std::wstring Numbered(std::wstring_view prefix, std::uint32_t index, int digits) {
  wchar_t text[16];
  std::swprintf(text, std::size(text), L"%0*u", digits, index);
  return std::wstring(prefix) + text;
}

bool IsNumbered(std::wstring_view name, std::wstring_view prefix, std::size_t digits) {
  if (name.size() != prefix.size() + digits || name.substr(0, prefix.size()) != prefix)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool SameAsciiName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

std::uint64_t AlignDown(std::uint64_t value, std::uint64_t unit) { return value / unit * unit; }

// The smallest write the fill makes: one sector. The cluster size a drive
// reports is not always the file system's own (a smaller block may remain).
std::size_t SmallestChunk(const FillPlan &plan) {
  return std::clamp<std::size_t>(plan.SectorBytes, 512, kFillChunkBytes);
}

class FillRun {
public:
  FillRun(FillVolume &volume, const FillPlan &plan, std::uint8_t *buffer, std::stop_token stop,
          const std::function<void(const FreeSpaceProgress &)> &onProgress)
      : volume_(volume), plan_(plan), buffer_(buffer), stop_(std::move(stop)), onProgress_(onProgress) {
    progress_.Passes = plan.Passes;
    progress_.BytesTotal = plan.FreeBytes * static_cast<std::uint64_t>(plan.Passes);
  }

  FillOutcome &Outcome() { return outcome_; }
  bool Stopping() {
    if (stop_.stop_requested())
      outcome_.Stopped = true;
    return outcome_.Stopped;
  }
  void StartPass(int pass, std::uint8_t value) {
    progress_.Pass = pass;
    std::memset(buffer_, value, kFillChunkBytes);
    Report();
  }
  void Written(std::uint64_t bytes) {
    progress_.BytesDone += bytes;
    progress_.BytesTotal = std::max(progress_.BytesTotal, progress_.BytesDone);
    Report();
  }
  void Fail(const char *what) { outcome_.Failure = std::string(what) + ": " + volume_.LastFailure(); }

  // The first pass: new files until the drive takes no more.
  bool FirstPass() {
    const std::size_t smallest = SmallestChunk(plan_);
    std::size_t chunk = kFillChunkBytes;
    for (auto index = static_cast<std::uint32_t>(sizes_.size() + 1);; ++index) {
      if (Stopping())
        return false;
      const FillWrite created = volume_.Create(index);
      if (created == FillWrite::DiskFull) {
        outcome_.DiskFull = outcome_.BytesPerPass == 0;
        return true; // not even a new file fits
      }
      if (created == FillWrite::Failed) {
        Fail("a fill file could not be created");
        return false;
      }
      outcome_.Files = index;
      std::uint64_t size = 0;
      bool metFull = false;
      while (size < kMaxFillFileBytes && !Stopping()) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk, kMaxFillFileBytes - size));
        std::size_t written = 0;
        const FillWrite result = volume_.Write(buffer_, want, written);
        size += written;
        Written(written);
        if (result == FillWrite::Failed) {
          Fail("the free space could not be written");
          volume_.FlushAndClose();
          return false;
        }
        if (result == FillWrite::Ok && written == want)
          continue;
        if (chunk > smallest) { // the last clusters: smaller writes
          chunk = static_cast<std::size_t>(std::max<std::uint64_t>(smallest, AlignDown(chunk / 2, smallest)));
          continue;
        }
        metFull = true;
        break;
      }
      sizes_.push_back(size);
      outcome_.BytesPerPass += size;
      if (!volume_.FlushAndClose()) {
        Fail("the fill could not be flushed to the device");
        return false;
      }
      if (outcome_.Stopped)
        return false;
      // A file that took nothing at one cluster: the drive is full.
      if (metFull && size == 0) {
        outcome_.DiskFull = outcome_.BytesPerPass == 0;
        return true;
      }
    }
  }

  // Later passes: the same files from their start.
  bool Rewrite(std::uint32_t first = 1) {
    for (std::uint32_t index = first; index <= sizes_.size(); ++index) {
      const std::uint64_t size = sizes_[index - 1];
      if (size == 0)
        continue;
      if (Stopping())
        return false;
      if (volume_.Reopen(index) != FillWrite::Ok) {
        Fail("a fill file could not be opened again");
        return false;
      }
      for (std::uint64_t done = 0; done < size;) {
        if (Stopping()) {
          volume_.FlushAndClose();
          return false;
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kFillChunkBytes, size - done));
        std::size_t written = 0;
        if (volume_.Write(buffer_, want, written) != FillWrite::Ok || written != want) {
          Fail("the free space could not be overwritten again");
          volume_.FlushAndClose();
          return false;
        }
        done += written;
        Written(written);
      }
      if (!volume_.FlushAndClose()) {
        Fail("the fill could not be flushed to the device");
        return false;
      }
    }
    return true;
  }

  // Small files until the file table has no free record left.
  bool TakeRecords() {
    const double start = volume_.Seconds();
    for (std::uint32_t index = static_cast<std::uint32_t>(sizes_.size()); index > 0; --index) {
      const std::uint64_t reserve = std::max<std::uint64_t>(kRecordReserveBytes / plan_.ClusterBytes, 1) *
                                    std::max<std::uint32_t>(plan_.ClusterBytes, 1);
      if (sizes_[index - 1] < reserve)
        continue;
      if (!volume_.Shrink(index, sizes_[index - 1] - reserve)) {
        Fail("a fill file could not be cut");
        return false;
      }
      break;
    }
    for (std::uint32_t index = 1; index <= kMaxRecordFiles; ++index) {
      if (Stopping())
        return false;
      if (volume_.Seconds() - start > kMaxRecordSeconds)
        break;
      const FillWrite result = volume_.CreateRecord(index, buffer_, kRecordFileBytes);
      outcome_.RecordSeconds = volume_.Seconds() - start;
      if (result == FillWrite::DiskFull)
        return true;
      if (result == FillWrite::Failed) {
        Fail("a small file for the freed file records could not be written");
        return false;
      }
      outcome_.Records = index;
      progress_.Records = index;
      Report();
    }
    outcome_.RecordsBounded = true;
    outcome_.RecordSeconds = volume_.Seconds() - start;
    return true;
  }

  std::uint32_t FilesSoFar() const { return static_cast<std::uint32_t>(sizes_.size()); }

  void SetTotalFromFirstPass() {
    progress_.BytesTotal =
        std::max(progress_.BytesDone, outcome_.BytesPerPass * static_cast<std::uint64_t>(plan_.Passes));
  }

private:
  void Report() {
    if (onProgress_)
      onProgress_(progress_);
  }

  FillVolume &volume_;
  const FillPlan &plan_;
  std::uint8_t *buffer_;
  const std::stop_token stop_;
  const std::function<void(const FreeSpaceProgress &)> &onProgress_;
  FreeSpaceProgress progress_;
  FillOutcome outcome_;
  std::vector<std::uint64_t> sizes_;
};

} // namespace

std::wstring FillFileName(std::uint32_t index) { return Numbered(kFillPrefix, index, 5); }
std::wstring RecordFileName(std::uint32_t index) { return Numbered(kRecordPrefix, index, 6); }

bool IsFillFolderEntry(std::wstring_view name) {
  return IsNumbered(name, kFillPrefix, 5) || IsNumbered(name, kRecordPrefix, 6) ||
         SameAsciiName(name, kFillMarkerName);
}

std::optional<wchar_t> DriveLetterOf(std::wstring_view text) {
  if (text.empty() || text.size() > 3)
    return std::nullopt;
  const wchar_t letter = static_cast<wchar_t>(std::towupper(text[0]));
  if (letter < L'A' || letter > L'Z')
    return std::nullopt;
  if (text.size() >= 2 && text[1] != L':')
    return std::nullopt;
  if (text.size() == 3 && text[2] != L'\\' && text[2] != L'/')
    return std::nullopt;
  return letter;
}

std::string DriveRefusal(DriveKind kind) {
  if (DriveServes(kind, DriveUse::FreeSpaceWipe))
    return {};
  switch (kind) {
  case DriveKind::Missing:
    return "no such drive";
  case DriveKind::Network:
    return "a network drive: only local drives are wiped";
  case DriveKind::Optical:
    return "an optical drive: only local drives are wiped";
  case DriveKind::RamDisk:
    return "a RAM disk: its contents vanish when the computer stops";
  case DriveKind::Fixed:
  case DriveKind::Removable:
  case DriveKind::Unknown:
    break;
  }
  return "a drive of unknown type: only local drives are wiped";
}

std::string GroupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::wstring FreeSpaceResultText(const FreeSpaceResult &result) {
  std::string text;
  if (result.Wiped) {
    text = "Free space wiped : " + DriveAmountText(result.Bytes) + " in " +
           CountedText(result.Passes, "pass", "passes") + ", " + GroupedNumber(result.Records) +
           (result.Records == 1 ? " file record" : " file records");
    if (result.HeldBackBytes > 0)
      text += "; " + ByteAmountText(result.HeldBackBytes) + " the drive holds back from files left unwiped";
  } else {
    text = "Free space not wiped : " + result.Reason;
  }
  // The drive goes in after the first words; the reason may name a path.
  const std::size_t split = text.find(" : ") + 3;
  return Utf8ToWide(std::string_view(text).substr(0, split)) + result.Drive + L" : " +
         Utf8ToWide(std::string_view(text).substr(split));
}

std::wstring FreeSpaceQuestion(const std::wstring &drive, std::uint64_t freeBytes, MediumKind kind,
                               bool passesChosen) {
  std::wstring question = L"Overwrite the free space of " + drive + L" (" +
                          Utf8ToWide(DriveAmountText(freeBytes)) + L")? While it runs, " + drive +
                          L" looks full to other programs.";
  const std::wstring note = DriveNote(drive, kind);
  if (note.empty())
    return question;
  if (!passesChosen)
    return question + L" " + note;
  return question + L" " + note + L" " + OnePassSuggestion(kind) +
         L" Yes wipes with one pass, No with three.";
}

std::wstring DriveChoiceText(const std::wstring &drive, std::uint64_t freeBytes, std::uint64_t totalBytes) {
  return drive + L"\t" + Utf8ToWide(DriveAmountText(freeBytes)) + L" free of " +
         Utf8ToWide(DriveAmountText(totalBytes));
}

namespace {

// The run's measure, so that the bar and the time left read as a run's do.
RunProgress AsRunProgress(const FreeSpaceProgress &progress, double seconds) {
  RunProgress run;
  run.unitsDone = progress.BytesDone;
  run.unitsTotal = progress.BytesTotal;
  run.seconds = seconds;
  return run;
}

} // namespace

int FreeSpacePosition(const FreeSpaceProgress &progress) {
  return ProgressPosition(AsRunProgress(progress, 0));
}

std::string FreeSpaceProgressText(const FreeSpaceProgress &progress, double seconds) {
  const RunProgress run = AsRunProgress(progress, seconds);
  std::string text = std::to_string(ProgressPosition(run) * 100 / kProgressScale) + "%  ";
  if (progress.Pass > 0 && progress.Pass <= progress.Passes)
    text += "pass " + std::to_string(progress.Pass) + " of " + std::to_string(progress.Passes) + ", ";
  else if (progress.Records > 0)
    text += GroupedNumber(progress.Records) + " file records, ";
  text += ByteAmountText(std::min(progress.BytesDone, progress.BytesTotal)) + " of " +
          ByteAmountText(progress.BytesTotal);
  if (const std::optional<double> left = SecondsLeft(run))
    text += ", " + TimeLeftText(*left);
  return text;
}

std::wstring FreeSpaceStatusText(const std::wstring &drive, const FreeSpaceProgress &progress,
                                 double seconds) {
  return L"Wiping the free space of " + drive + L" " + Utf8ToWide(FreeSpaceProgressText(progress, seconds));
}

std::uint8_t PassValue(int pass, int passes, std::uint8_t randomValue) {
  return FixedPassByte(static_cast<std::size_t>(pass - 1), static_cast<std::size_t>(passes))
      .value_or(randomValue);
}

BackgroundFlush::BackgroundFlush(FlushFile flush) : flush_(std::move(flush)), worker_(mutex_) {
  worker_.Start([this](std::stop_token stop) { Loop(stop); });
}

void BackgroundFlush::Wrote(void *file, std::uint64_t bytes) {
  unflushed_ += bytes;
  if (unflushed_ < kBackgroundFlushBytes || !worker_.Started())
    return;
  unflushed_ = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
      return; // the running one is enough
    file_ = file;
  }
  worker_.Wake();
}

std::uint32_t BackgroundFlush::Finish() {
  unflushed_ = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return file_ == nullptr; });
  return std::exchange(error_, 0u);
}

void BackgroundFlush::Loop(std::stop_token stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A flush asked for runs even when the end was asked for meanwhile.
    if (!worker_.WaitUntil(lock, stop, [this] { return file_ != nullptr; }))
      return; // asked to end, with nothing to flush
    void *const file = file_;
    lock.unlock();
    const std::uint32_t error = flush_(file);
    lock.lock();
    if (error_ == 0)
      error_ = error;
    file_ = nullptr;
    idle_.notify_all();
  }
}

FillOutcome FillFreeSpace(FillVolume &volume, const FillPlan &plan, std::uint8_t *buffer,
                          const std::function<std::uint8_t()> &randomValue, std::stop_token stop,
                          const std::function<void(const FreeSpaceProgress &)> &onProgress) {
  FillRun run(volume, plan, buffer, std::move(stop), onProgress);
  FillOutcome &outcome = run.Outcome();
  // The random value is drawn when its pass begins, as the file erase does.
  auto valueOf = [&](int pass) {
    return PassValue(pass, plan.Passes, pass == plan.Passes ? randomValue() : 0);
  };
  run.StartPass(1, valueOf(1));
  if (!run.FirstPass() || outcome.DiskFull)
    return outcome;
  run.SetTotalFromFirstPass();
  // Far less space than was free at the start: another program took it.
  const std::uint64_t slack = plan.FreeBytes / 10 + 64ull * std::max<std::uint32_t>(plan.ClusterBytes, 512);
  outcome.OtherProgramFilled = outcome.BytesPerPass + slack < plan.FreeBytes;
  for (int pass = 2; pass <= plan.Passes; ++pass) {
    run.StartPass(pass, valueOf(pass));
    if (!run.Rewrite())
      return outcome;
  }
  if (plan.Records && !run.TakeRecords())
    return outcome;
  // Clusters the file system has given back meanwhile (space it held for
  // other files when the disk first looked full, what the records left):
  // filled too, by every pass.
  const std::uint32_t first = run.FilesSoFar() + 1;
  const std::uint64_t before = outcome.BytesPerPass;
  for (int pass = 1; pass <= plan.Passes; ++pass) {
    run.StartPass(pass, valueOf(pass));
    if (!(pass == 1 ? run.FirstPass() : run.Rewrite(first)))
      return outcome;
  }
  outcome.SweptBytes = outcome.BytesPerPass - before;
  outcome.Complete = true;
  // The disk is full for the fill now: what the drive still calls free no
  // file of ours could take.
  const std::uint64_t heldBack = volume.HeldBackBytes();
  outcome.HeldBackBytes = heldBack >= plan.ClusterBytes ? heldBack : 0;
  return outcome;
}

} // namespace vanix
