#include "erase/run/EraseRecordFile.h"

#include <algorithm>
#include <cstring>

#include "erase/engine/ByHandle.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr int kNameAttempts = 8;
// The record file's size grows in steps of this.
constexpr std::size_t kRecordPage = 4096;

// At offset 0, in one call (the OVERLAPPED form on a synchronous handle).
bool WriteAt(HANDLE file, const std::string &bytes) {
  OVERLAPPED start{};
  DWORD written = 0;
  return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &start) &&
         written == bytes.size();
}

void DeleteByHandle(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

enum class Presence { There, Gone, Unknown };

// Whether a name answers, telling "not there" from "cannot look now".
Presence PresenceOf(const std::wstring &path, std::int64_t &size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data)) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return Presence::Gone; // a folder of that name is not the file
    size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return Presence::There;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Presence::Gone : Presence::Unknown;
}

bool RootReachable(const std::wstring &path) {
  const std::wstring root = RecordedPathRoot(path);
  if (root.empty())
    return false;
  const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(root).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What one record file says, read through a handle that holds it alone: a
// plain file of the folder, not a link, with no other name.
struct OpenedRecord {
  FileHandle file;
  ParsedEraseRecord parsed;
};
bool OpenDeadRecord(const std::wstring &path, OpenedRecord &opened) {
  const std::wstring longPath = ExtendedLengthPath(path);
  // No sharing: a live owner holds it (the open fails), and two starts never
  // handle the same record at once.
  opened.file = FileHandle(::CreateFileW(longPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!opened.file)
    return false;
  HandleFacts facts;
  if (!ReadHandleFacts(opened.file.get(), facts) ||
      (facts.Attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) || facts.Links != 1 ||
      facts.Size > kMaxEraseRecordBytes || ReachedAnotherPath(opened.file.get(), longPath, facts))
    return false;
  std::string bytes(static_cast<std::size_t>(facts.Size), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      (!::ReadFile(opened.file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size()))
    return false;
  opened.parsed = ParseEraseRecord(bytes);
  return true;
}

} // namespace

TEraseRecordFile::TEraseRecordFile(std::wstring dataFolder) : folder_(std::move(dataFolder)) {}

TEraseRecordFile::~TEraseRecordFile() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_)
    return;
  Clear();
  view_.reset();
  mapping_.reset();
  DeleteByHandle(file_.get());
}

std::wstring TEraseRecordFile::FilePath() const {
  std::lock_guard<std::mutex> guard(lock_);
  return filePath_;
}

bool TEraseRecordFile::Open() {
  if (file_)
    return true;
  if (cannotOpen_ || folder_.empty())
    return false;
  for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
    const std::wstring path = folder_ + EraseRecordFileName(TAmnesia::MakeRandomName());
    file_ = FileHandle(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                     0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_)
      filePath_ = path;
    else if (::GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  cannotOpen_ = !file_;
  return static_cast<bool>(file_);
}

bool TEraseRecordFile::MapAtLeast(std::size_t size) {
  if (view_ && size <= mapped_)
    return true;
  const std::size_t wanted = (std::max(size, kRecordPage) + kRecordPage - 1) / kRecordPage * kRecordPage;
  view_.reset();
  mapping_.reset();
  mapped_ = 0;
  // The mapping makes the file as long as the view: zeros beyond a record.
  mapping_ = KernelHandle(
      ::CreateFileMappingW(file_.get(), nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(wanted), nullptr));
  if (!mapping_)
    return false;
  view_ = MappedView(::MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, wanted));
  if (!view_)
    return false;
  mapped_ = wanted;
  return true;
}

void TEraseRecordFile::WriteAtStart(const std::string &bytes) {
  if (!Open())
    return;
  if (MapAtLeast(bytes.size())) {
    auto *start = static_cast<char *>(view_.get());
    std::memcpy(start, bytes.data(), bytes.size());
    // Nothing of a longer record written before is left behind this one.
    if (extent_ > bytes.size())
      std::memset(start + bytes.size(), 0, extent_ - bytes.size());
  } else {
    std::string padded = bytes;
    padded.resize(std::max(bytes.size(), extent_), '\0');
    WriteAt(file_.get(), padded);
  }
  extent_ = bytes.size();
}

void TEraseRecordFile::Clear() {
  if (extent_ == 0)
    return;
  if (view_)
    std::memset(view_.get(), 0, extent_);
  else
    WriteAt(file_.get(), std::string(extent_, '\0'));
  extent_ = 0;
}

void TEraseRecordFile::InHand(const std::wstring &path) {
  std::lock_guard<std::mutex> guard(lock_);
  try {
    inHand_ = EraseRecord{path, {}};
    WriteAtStart(FormatEraseRecord(inHand_));
  } catch (const std::exception &) {
    // Out of memory: this erase goes on without its record.
  }
}

void TEraseRecordFile::MovedTo(const std::wstring &path) {
  std::lock_guard<std::mutex> guard(lock_);
  try {
    inHand_.movedTo = path;
    WriteAtStart(FormatEraseRecord(inHand_));
  } catch (const std::exception &) {
  }
}

void TEraseRecordFile::Released() {
  std::lock_guard<std::mutex> guard(lock_);
  try {
    inHand_ = {};
    if (file_)
      Clear();
  } catch (const std::exception &) {
  }
}

std::vector<InterruptedErase> FindInterruptedErases(const std::wstring &dataFolder) {
  std::vector<std::wstring> names;
  if (dataFolder.empty())
    return {};
  {
    WIN32_FIND_DATAW found;
    FindHandle search(::FindFirstFileW(ExtendedLengthPath(dataFolder + L"Erasing-*").c_str(), &found));
    if (search) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsEraseRecordFileName(found.cFileName))
          names.emplace_back(found.cFileName);
      } while (::FindNextFileW(search.get(), &found));
    }
  }
  std::sort(names.begin(), names.end());
  std::vector<InterruptedErase> interrupted;
  for (const std::wstring &name : names) {
    OpenedRecord opened;
    if (!OpenDeadRecord(dataFolder + name, opened))
      continue; // a live owner's, or not a plain record file: left alone
    if (opened.parsed.state != EraseRecordState::Valid) {
      DeleteByHandle(opened.file.get());
      continue;
    }
    const EraseRecord &record = opened.parsed.record;
    // A file moved to its random name has left its own one: a file there now
    // is somebody else's.
    InterruptedErase found{record.path, record.movedTo.empty() ? record.path : record.movedTo, 0};
    const Presence presence = PresenceOf(found.where, found.size);
    if (presence == Presence::There) {
      // Two killed erases of one file (it was listed again and killed
      // again) name it once.
      if (std::none_of(interrupted.begin(), interrupted.end(),
                       [&](const InterruptedErase &earlier) { return earlier.where == found.where; }))
        interrupted.push_back(std::move(found));
    } else if (presence == Presence::Gone && RootReachable(record.path)) {
      // Gone: the record goes, the names it held overwritten first.
      WriteAt(opened.file.get(), std::string(FormatEraseRecord(record).size(), '\0'));
      DeleteByHandle(opened.file.get());
    }
  }
  return interrupted;
}

} // namespace vanix
