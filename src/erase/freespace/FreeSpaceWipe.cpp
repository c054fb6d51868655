#include "erase/freespace/FreeSpaceWipe.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "erase/engine/EraseMethod.h"
#include "erase/engine/EraseNames.h"
#include "erase/engine/LocalDrives.h"
#include "erase/engine/RandomGenerator.h"
#include "erase/run/RunProgress.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

std::string WithCode(const char *what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\')
    folder += L'\\';
  return folder;
}

bool IsPlainFolder(const std::wstring &path) {
  const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Ours only when the marker inside says so.
bool IsOurFillFolder(const std::wstring &folder) {
  if (!IsPlainFolder(folder))
    return false;
  const FileHandle marker(::CreateFileW(
      ExtendedLengthPath(WithBackslash(folder) + std::wstring(kFillMarkerName)).c_str(), GENERIC_READ,
      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!marker)
    return false;
  std::string text(kFillMarkerText.size(), '\0');
  DWORD read = 0;
  return ::ReadFile(marker.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) &&
         read == text.size() && text == kFillMarkerText;
}

// True while a running wipe holds the folder's marker (its own writer's
// handle shares reading only, so this read is refused).
bool FillMarkerHeld(const std::wstring &folder) {
  const FileHandle marker(::CreateFileW(
      ExtendedLengthPath(WithBackslash(folder) + std::wstring(kFillMarkerName)).c_str(), GENERIC_READ,
      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return !marker && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// One pass over the fill folder: its own entries removed (never a
// subfolder, never another name). Counts what it removed; `foreign` says that
// something not ours is inside.
int RemoveFillEntries(const std::wstring &inside, bool &foreign, bool keepMarker = false) {
  int removed = 0;
  WIN32_FIND_DATAW found{};
  const FindHandle search(::FindFirstFileW(ExtendedLengthPath(inside + L"*").c_str(), &found));
  if (!search)
    return 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsFillFolderEntry(name)) {
      foreign = true; // not ours: the folder stays with it
      continue;
    }
    if (keepMarker && SameAsciiTextWide(name, kFillMarkerName))
      continue;
    const std::wstring path = ExtendedLengthPath(inside + name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::DeleteFileW(path.c_str()))
      ++removed;
  } while (::FindNextFileW(search.get(), &found));
  return removed;
}

// Removes the fill folder's own entries, then the folder. Returns the number
// of files removed, or -1 when something stays. A listing taken while its
// entries are removed may miss some, and a file system may still hold the
// folder for a moment after its last file went (seen with FAT through FUSE
// under load): a few more passes, a little apart, before giving up.
//
// A running wipe passes its held marker: the fill goes while the marker still
// says "in use", then the marker goes through its own handle, so that a start
// meanwhile (another instance, the console program) never takes a wipe that
// is ending for one that was killed, and a kill in between leaves a marked
// fill for the next start.
int RemoveFillFolder(const std::wstring &folder, FileHandle *heldMarker = nullptr) {
  constexpr int kPasses = 5;
  const std::wstring inside = WithBackslash(folder);
  int removed = 0;
  if (heldMarker && *heldMarker) {
    bool foreign = false;
    for (int pass = 0; pass < kPasses; ++pass) {
      const int now = RemoveFillEntries(inside, foreign, true);
      removed += now;
      if (now == 0 || foreign)
        break;
    }
    FILE_DISPOSITION_INFO gone{TRUE};
    if (::SetFileInformationByHandle(heldMarker->get(), FileDispositionInfo, &gone, sizeof gone))
      ++removed;
    heldMarker->reset();
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    if (pass > 0)
      ::Sleep(100 * pass);
    bool foreign = false;
    removed += RemoveFillEntries(inside, foreign);
    if (foreign)
      return -1;
    if (::RemoveDirectoryW(ExtendedLengthPath(folder).c_str()))
      return removed;
    if (const DWORD error = ::GetLastError(); error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return removed; // gone already: nothing of it stays
  }
  return -1;
}

// Large aligned memory for unbuffered writes.
struct VirtualFree_ {
  void operator()(std::uint8_t *memory) const { ::VirtualFree(memory, 0, MEM_RELEASE); }
};
using AlignedBuffer = std::unique_ptr<std::uint8_t, VirtualFree_>;

// The fill folder of one wipe, as the fill sees it.
class WindowsFillVolume : public FillVolume {
public:
  WindowsFillVolume(std::wstring root, std::wstring folder)
      : root_(std::move(root)), folder_(WithBackslash(std::move(folder))) {}

  FillWrite Create(std::uint32_t index) override { return Open(FillFileName(index), CREATE_NEW); }
  FillWrite Reopen(std::uint32_t index) override { return Open(FillFileName(index), OPEN_EXISTING); }

  FillWrite Write(const std::uint8_t *data, std::size_t bytes, std::size_t &written) override {
    DWORD took = 0;
    const BOOL ok = ::WriteFile(file_.get(), data, static_cast<DWORD>(bytes), &took, nullptr);
    written = took;
    flush_.Wrote(file_.get(), took);
    if (ok)
      return took == bytes ? FillWrite::Ok : FillWrite::DiskFull; // a full disk took part of it
    return Failed(::GetLastError());
  }

  bool FlushAndClose() override {
    DWORD error = flush_.Finish();
    if (!::FlushFileBuffers(file_.get()) && error == ERROR_SUCCESS)
      error = ::GetLastError();
    if (error != ERROR_SUCCESS)
      failure_ = WithCode("flush failed", error);
    file_.reset();
    return error == ERROR_SUCCESS;
  }

  bool Shrink(std::uint32_t index, std::uint64_t size) override {
    const FileHandle fill(::CreateFileW(ExtendedLengthPath(folder_ + FillFileName(index)).c_str(),
                                        GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (fill && ::SetFilePointerEx(fill.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(fill.get()) &&
        ::FlushFileBuffers(fill.get()))
      return true;
    failure_ = WithCode("the system refused", ::GetLastError());
    return false;
  }

  FillWrite CreateRecord(std::uint32_t index, const std::uint8_t *data, std::size_t bytes) override {
    const FileHandle record(::CreateFileW(ExtendedLengthPath(folder_ + RecordFileName(index)).c_str(),
                                          GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!record)
      return Failed(::GetLastError());
    DWORD took = 0;
    if (!::WriteFile(record.get(), data, static_cast<DWORD>(bytes), &took, nullptr))
      return Failed(::GetLastError());
    return took == bytes ? FillWrite::Ok : FillWrite::DiskFull;
  }

  std::string LastFailure() const override { return failure_; }
  double Seconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  std::uint64_t HeldBackBytes() const override {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!::GetDiskFreeSpaceExW(root_.c_str(), &available, &total, &totalFree))
      return 0;
    return totalFree.QuadPart > available.QuadPart ? totalFree.QuadPart - available.QuadPart : 0;
  }

private:
  std::uint64_t FreeBytesNow() const {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    return ::GetDiskFreeSpaceExW(root_.c_str(), &available, &total, &totalFree) ? available.QuadPart : ~0ull;
  }
  FillWrite Open(const std::wstring &name, DWORD disposition) {
    flush_.Finish(); // idle already: the last FlushAndClose took its error
    file_.reset(
        ::CreateFileW(ExtendedLengthPath(folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH, nullptr));
    return file_ ? FillWrite::Ok : Failed(::GetLastError());
  }
  FillWrite Failed(DWORD error) {
    // Some file systems refuse a write to a full disk as not permitted: a
    // refusal while the drive reports no room left is a full disk.
    if (IsDiskFull(error) || (error == ERROR_ACCESS_DENIED && FreeBytesNow() < kFillChunkBytes))
      return FillWrite::DiskFull;
    failure_ = WithCode("the system refused", error);
    return FillWrite::Failed;
  }

  std::wstring root_;
  std::wstring folder_;
  FileHandle file_;
  // After file_: its thread ends before the file is closed.
  BackgroundFlush flush_{[](void *file) -> std::uint32_t {
    return ::FlushFileBuffers(file) ? ERROR_SUCCESS : ::GetLastError();
  }};
  std::string failure_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Everything the file system of the drive holds in its cache, its metadata
// too, written to the device. Best effort: without the right to open the
// volume the files' own flushes are what the fill has.
void FlushVolume(wchar_t letter) {
  const std::wstring volume = std::wstring(L"\\\\.\\") + letter + L":";
  const FileHandle handle(::CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
  if (handle)
    ::FlushFileBuffers(handle.get());
}

bool OnDrive(const std::wstring &folder, wchar_t letter) {
  return folder.size() >= 3 && DriveLetterOf(folder.substr(0, 3)) == letter;
}

// The marker names the folder as ours; ERROR_SUCCESS or why it failed. The
// wipe holds it open for writing while it runs, so that a clean-up started
// meanwhile (another instance, the console program) cannot read it and leaves
// a running wipe's fill alone.
DWORD WriteMarker(const std::wstring &folder, FileHandle &marker) {
  marker = FileHandle(::CreateFileW(
      ExtendedLengthPath(WithBackslash(folder) + std::wstring(kFillMarkerName)).c_str(),
      GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!marker)
    return ::GetLastError();
  DWORD written = 0;
  if (!::WriteFile(marker.get(), kFillMarkerText.data(), static_cast<DWORD>(kFillMarkerText.size()), &written,
                   nullptr))
    return ::GetLastError();
  if (written != kFillMarkerText.size())
    return ERROR_DISK_FULL;
  return ::FlushFileBuffers(marker.get()) ? ERROR_SUCCESS : ::GetLastError();
}

struct FillFolder {
  std::wstring Path;
  FileHandle Marker;   // held while the wipe runs
  std::string Failure; // when none could be made
};

// The fill folder: at the root, else in one of the user's folders on the
// same drive. A leftover of ours is removed first; a folder of that name
// that is not ours is never touched.
FillFolder MakeFillFolder(const std::wstring &root, wchar_t letter, const std::vector<std::wstring> &others) {
  std::vector<std::wstring> places{root};
  for (const std::wstring &other : others)
    if (OnDrive(other, letter))
      places.push_back(WithBackslash(other));
  FillFolder made;
  // What stood in the way at the first place it did, named when no place is left.
  std::string inTheWay;
  auto noteInTheWay = [&inTheWay](std::string why) {
    if (inTheWay.empty())
      inTheWay = std::move(why);
  };
  for (const std::wstring &place : places) {
    const std::wstring folder = place + std::wstring(kFillFolderName);
    if (IsOurFillFolder(folder) && RemoveFillFolder(folder) < 0) {
      noteInTheWay("the fill folder of an earlier wipe holds files that are not Vanix's: " +
                   WideToUtf8(folder));
      continue;
    }
    if (!::CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_ALREADY_EXISTS)
        noteInTheWay(FillMarkerHeld(folder)
                         ? "another free-space wipe of the drive is running: " + WideToUtf8(folder)
                         : "a folder of the fill's name without Vanix's marker is in the way: " +
                               WideToUtf8(folder));
      if (error == ERROR_WRITE_PROTECT) {
        made.Failure = "a read-only drive";
        return made;
      }
      if (IsDiskFull(error)) {
        made.Failure = "the drive is full: there is no free space to wipe";
        return made;
      }
      continue; // this place cannot be written, or holds a folder of that name that is not ours
    }
    const DWORD error = WriteMarker(folder, made.Marker);
    if (error == ERROR_SUCCESS) {
      made.Path = folder;
      made.Failure.clear();
      return made;
    }
    // Without its marker the folder could not be recognised later: it goes.
    made.Marker.reset();
    ::DeleteFileW(ExtendedLengthPath(WithBackslash(folder) + std::wstring(kFillMarkerName)).c_str());
    ::RemoveDirectoryW(ExtendedLengthPath(folder).c_str());
    if (IsDiskFull(error)) {
      made.Failure = "the drive is full: there is no free space to wipe";
      return made;
    }
  }
  made.Failure = inTheWay.empty() ? "no folder on the drive can be written" : inTheWay;
  return made;
}

std::uint8_t RandomPassValue() {
  return WithProcessRandom([](PseudoRandom &random) {
    LARGE_INTEGER counter;
    random.Seed(::QueryPerformanceCounter(&counter) ? static_cast<std::uint32_t>(counter.QuadPart)
                                                    : ::GetTickCount());
    return DrawPatternByteWith(random);
  });
}

} // namespace

FreeSpaceResult FreeSpaceWipe::Run(const FreeSpaceRequest &request, std::stop_token stop) {
  const auto started = std::chrono::steady_clock::now();
  FreeSpaceResult result;
  const std::optional<wchar_t> letter = DriveLetterOf(request.Drive);
  result.Drive = letter ? std::wstring{*letter, L':'} : request.Drive;
  auto refuse = [&](std::string reason) {
    result.Reason = std::move(reason);
    return result;
  };
  if (!letter)
    return refuse("not a drive letter");
  const std::wstring root = result.Drive + L"\\";
  if (std::string refusal = DriveRefusal(DriveKindOf(root)); !refusal.empty())
    return refuse(refusal);
  const int passes = PassesOf(request.Method);
  if (passes == 0)
    return refuse("the erase method overwrites nothing: choose one that does");

  DWORD volumeFlags = 0;
  wchar_t fileSystem[MAX_PATH + 1] = {};
  if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &volumeFlags, fileSystem,
                               MAX_PATH + 1)) {
    const DWORD error = ::GetLastError();
    return refuse(error == ERROR_NOT_READY ? "no disk in the drive"
                                           : WithCode("the drive cannot be read", error));
  }
  if (volumeFlags & FILE_READ_ONLY_VOLUME)
    return refuse("a read-only drive");
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  ULARGE_INTEGER available{}, total{}, totalFree{};
  if (!::GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) ||
      !::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &totalFree))
    return refuse(WithCode("the drive's free space cannot be read", ::GetLastError()));
  FillPlan plan;
  plan.FreeBytes = available.QuadPart;
  plan.SectorBytes = bytesPerSector ? bytesPerSector : 512;
  plan.ClusterBytes = std::max<DWORD>(sectorsPerCluster * bytesPerSector, plan.SectorBytes);
  plan.Passes = passes;
  plan.Records = ::CompareStringOrdinal(fileSystem, -1, L"NTFS", -1, TRUE) == CSTR_EQUAL;
  // A drive that says it has no free space is still tried: some file systems
  // do not tell, and the fill finds out.

  FillFolder folder = MakeFillFolder(root, *letter, request.OtherFolders);
  if (folder.Path.empty())
    return refuse(folder.Failure);
  result.FillFolder = folder.Path;
  if (OnLog)
    OnLog(L"Free space fill of " + result.Drive + L" in " + folder.Path);

  FillOutcome outcome;
  {
    AlignedBuffer buffer(static_cast<std::uint8_t *>(
        ::VirtualAlloc(nullptr, kFillChunkBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
    if (!buffer) {
      RemoveFillFolder(folder.Path, &folder.Marker);
      return refuse(WithCode("no memory for the fill", ::GetLastError()));
    }
    WindowsFillVolume volume(root, folder.Path);
    outcome = FillFreeSpace(volume, plan, buffer.get(), RandomPassValue, stop, OnProgress);
  }
  // The fill's own file-system metadata (an extent or run list that outgrew
  // its file record) sits in clusters that were free, holding what was there.
  // Removed while only in the cache, it never reaches the device: the
  // volume's flush puts it there before the fill goes.
  FlushVolume(*letter);
  // The fill goes whatever happened.
  const bool removed = RemoveFillFolder(folder.Path, &folder.Marker) >= 0;
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.RecordSeconds = outcome.RecordSeconds;
  result.Passes = passes;
  result.Bytes = outcome.BytesPerPass;
  result.Records = outcome.Records;
  result.HeldBackBytes = outcome.HeldBackBytes;
  if (!removed)
    return refuse("the fill could not be removed: " + WideToUtf8(folder.Path) + " (remove it by hand)");
  if (outcome.Stopped)
    return refuse("stopped by the user");
  if (outcome.DiskFull)
    return refuse("the drive is full: there is no free space to wipe");
  if (!outcome.Failure.empty())
    return refuse(outcome.Failure);
  if (outcome.OtherProgramFilled)
    return refuse(
        "another program filled the drive at the same time: " + ByteAmountText(outcome.BytesPerPass) +
        " of " + ByteAmountText(plan.FreeBytes) + " overwritten");
  if (outcome.RecordsBounded)
    result.Note = "the freed file records were taken up to the bound of " + GroupedNumber(outcome.Records) +
                  " files or " + std::to_string(static_cast<int>(kMaxRecordSeconds)) + " s; some may remain";
  result.Wiped = true;
  return result;
}

std::vector<LocalDrive> ListLocalDrives() {
  std::vector<LocalDrive> drives;
  for (const DriveOfKind &drive : DrivesFor(DriveUse::FreeSpaceWipe)) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!::GetDiskFreeSpaceExW(drive.Root.c_str(), &available, &total, &totalFree))
      continue; // an empty card reader
    drives.push_back({drive.Root.substr(0, 2), available.QuadPart, total.QuadPart});
  }
  return drives;
}

std::vector<std::wstring> UserFillFolders() {
  std::vector<std::wstring> folders;
  wchar_t temp[MAX_PATH + 2] = {};
  if (const DWORD length = ::GetTempPathW(MAX_PATH + 2, temp); length > 0 && length <= MAX_PATH + 1)
    folders.emplace_back(temp, length);
  wchar_t profile[MAX_PATH + 1] = {};
  if (const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH + 1);
      length > 0 && length <= MAX_PATH)
    folders.emplace_back(profile, length);
  return folders;
}

std::vector<std::wstring> RemoveLeftoverFills(const std::vector<std::wstring> &otherFolders) {
  std::vector<std::wstring> places;
  for (const LocalDrive &drive : ListLocalDrives())
    places.push_back(drive.Drive + L"\\");
  for (const std::wstring &other : otherFolders)
    places.push_back(WithBackslash(other));
  std::vector<std::wstring> lines;
  for (const std::wstring &place : places) {
    const std::wstring folder = place + std::wstring(kFillFolderName);
    if (!IsOurFillFolder(folder))
      continue;
    const int removed = RemoveFillFolder(folder);
    lines.push_back(removed >= 0
                        ? L"Removed the fill of a free-space wipe that did not end: " + folder + L" (" +
                              Utf8ToWide(CountedText(removed, "file", "files")) + L")"
                        : L"Could not remove the fill of a free-space wipe that did not end: " + folder);
  }
  return lines;
}

std::vector<std::wstring> RemoveLeftoverFillsAtStart() { return RemoveLeftoverFills(UserFillFolders()); }

} // namespace vanix
