#include "erase/U_Amnesia.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "erase/EraseNames.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

void ReseedFromClock(PseudoRandom &random) {
  LARGE_INTEGER counter;
  if (::QueryPerformanceCounter(&counter))
    random.Seed(static_cast<std::uint32_t>(counter.QuadPart));
  else
    random.Seed(::GetTickCount());
}

std::string WithCode(const char *what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// Why an open of the file failed, in the words the log uses.
std::string OpenFailureReason(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
    return "not found";
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return "in use by another program";
  case ERROR_ACCESS_DENIED:
    return "access denied";
  default:
    return WithCode("cannot be opened", error);
  }
}

bool IsTrimmedChar(wchar_t c) { return c == L' ' || c == L'.'; }

// Names as the system compares them: letter case aside, and without the
// trailing dots and spaces that some ways of naming a file drop.
bool SameName(std::wstring_view a, std::wstring_view b) {
  while (!a.empty() && IsTrimmedChar(a.back()))
    a.remove_suffix(1);
  while (!b.empty() && IsTrimmedChar(b.back()))
    b.remove_suffix(1);
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Volume and file index of a folder, to tell whether two paths name one folder.
bool FolderIdentity(const std::wstring &folder, BY_HANDLE_FILE_INFORMATION &info) {
  const FileHandle handle(::CreateFileW(ExtendedLengthPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return handle && ::GetFileInformationByHandle(handle.get(), &info);
}

// True when the open handle is not the file the path itself names: the name
// was a link that the system followed to another file. (Some file systems
// show links only this way, not as reparse points.)
bool HandleReachedAnotherName(HANDLE file, const std::wstring &path) {
  std::wstring final(1024, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  if (length == 0 || length >= final.size())
    return false; // the system cannot say: the reparse-point check stands alone
  final.resize(length);
  if (!SameName(WideNameOf(final), WideNameOf(path)))
    return true;
  BY_HANDLE_FILE_INFORMATION listed{}, reached{};
  if (!FolderIdentity(WideFolderOf(path), listed) || !FolderIdentity(WideFolderOf(final), reached))
    return false;
  return listed.dwVolumeSerialNumber != reached.dwVolumeSerialNumber ||
         listed.nFileIndexHigh != reached.nFileIndexHigh || listed.nFileIndexLow != reached.nFileIndexLow;
}

constexpr DWORD kEraseAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

FileHandle OpenExclusively(const std::wstring &longPath) {
  // No sharing: while we hold it, nobody else can open, map or delete it.
  return FileHandle(::CreateFileW(longPath.c_str(), kEraseAccess, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens the file for the erase. A read-only file refuses write access: its
// read-only bit is cleared first, and put back when the open still fails.
FileHandle OpenForErase(const std::wstring &longPath, DWORD &error) {
  FileHandle file = OpenExclusively(longPath);
  error = file ? ERROR_SUCCESS : ::GetLastError();
  if (file || error != ERROR_ACCESS_DENIED)
    return file;
  const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return file;
  if (!::SetFileAttributesW(longPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
    return file;
  file = OpenExclusively(longPath);
  if (!file) {
    error = ::GetLastError();
    ::SetFileAttributesW(longPath.c_str(), attributes);
  }
  return file;
}

bool ClearReadOnly(HANDLE file, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_READONLY))
    return true;
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return false;
  basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0)
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// One pass: the whole length, from offset 0, then flushed. Without the flush
// the pass may sit in the cache and be dropped by the cut, leaving the old
// contents on the device. Empty on success, else what failed.
std::string OverwritePass(HANDLE file, std::uint64_t length, const std::vector<std::uint8_t> &pattern,
                          const std::function<void(std::uint64_t)> &onWritten) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
    return WithCode("could not overwrite", ::GetLastError());
  std::uint64_t position = 0;
  while (const std::size_t chunk = NextChunkSize(position, length)) {
    DWORD written = 0;
    if (!::WriteFile(file, pattern.data(), static_cast<DWORD>(chunk), &written, nullptr))
      return WithCode("could not overwrite", ::GetLastError());
    if (written != chunk)
      return "could not overwrite (the device took fewer bytes than written)";
    position += written;
    if (onWritten)
      onWritten(written);
  }
  if (!::FlushFileBuffers(file))
    return WithCode("could not flush the overwrite to the device", ::GetLastError());
  return {};
}

// The native form SetFileInformationByHandle takes for a new full name.
std::wstring NativeForm(const std::wstring &longPath) { return L"\\??\\" + longPath.substr(4); }

bool RenameByHandle(HANDLE file, const std::wstring &newLongPath) {
  const std::wstring target = NativeForm(newLongPath);
  const std::size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
  info->ReplaceIfExists = FALSE; // never over another file
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, target.data(), bytes);
  return ::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

bool Gone(const std::wstring &longPath) {
  if (::GetFileAttributesW(longPath.c_str()) != INVALID_FILE_ATTRIBUTES)
    return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring Widen(const std::string &ascii) { return std::wstring(ascii.begin(), ascii.end()); }

} // namespace

std::string TAmnesia::MakeRandomName() {
  return WithProcessRandom([](PseudoRandom &random) {
    ReseedFromClock(random);
    return MakeRandomNameWith(random);
  });
}

bool TAmnesia::EraseFile(const std::wstring &path, std::uint8_t method, bool truncate) {
  return Erase(path, method, truncate).Erased;
}

EraseReport TAmnesia::Erase(const std::wstring &path, std::uint8_t method, bool truncate) {
  EraseReport report;
  report.RemainingPath = path;
  if (!IsAbsoluteWidePath(path)) {
    report.Reason = "not an absolute path";
    return report;
  }
  const std::wstring longPath = ExtendedLengthPath(path);
  DWORD error = ERROR_SUCCESS;
  FileHandle file = OpenForErase(longPath, error);
  if (!file) {
    const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      report.Reason = "is a link";
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      report.Reason = "is a folder";
    else
      report.Reason = OpenFailureReason(error);
    return report;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    report.Reason = WithCode("cannot be examined", ::GetLastError());
    return report;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || HandleReachedAnotherName(file.get(), path)) {
    report.Reason = "is a link";
    return report;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    report.Reason = "is a folder";
    return report;
  }
  report.OtherNames = info.nNumberOfLinks > 1 ? info.nNumberOfLinks - 1 : 0;
  if (!ClearReadOnly(file.get(), info.dwFileAttributes)) {
    report.Reason = WithCode("its read-only attribute cannot be cleared", ::GetLastError());
    return report;
  }
  const std::uint64_t length = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;

  auto step = [this](EraseStep done, const std::wstring &where) {
    if (OnStep)
      OnStep(done, where);
  };
  if (method == kEraseOnce || method == kEraseThreeTimes) {
    std::vector<std::uint8_t> pattern(kPatternBufferSize);
    WithProcessRandom([](PseudoRandom &random) { ReseedFromClock(random); });
    const auto randomByte = [] {
      return WithProcessRandom([](PseudoRandom &r) { return DrawPatternByteWith(r); });
    };
    std::vector<std::uint8_t> values;
    if (method == kEraseThreeTimes)
      values = {kFirstPatternByte, kSecondPatternByte};
    values.push_back(0); // the random value, drawn when its pass begins
    for (std::size_t pass = 0; pass < values.size(); ++pass) {
      const std::uint8_t value = pass + 1 == values.size() ? randomByte() : values[pass];
      std::fill(pattern.begin(), pattern.end(), value);
      const std::string failure = OverwritePass(file.get(), length, pattern, OnWritten);
      if (!failure.empty()) {
        report.Reason = failure; // the file keeps its own name, partly overwritten
        return report;
      }
      step(EraseStep::Pass, path);
    }
  }

  std::wstring currentLong = longPath;
  std::wstring current = path;
  if (RenameFirst) {
    const std::wstring candidate = WideFolderOf(path) + Widen(MakeRandomName());
    if (RenameByHandle(file.get(), ExtendedLengthPath(candidate))) {
      current = candidate;
      currentLong = ExtendedLengthPath(candidate);
      step(EraseStep::Renamed, current);
    } else {
      report.Note = WithCode("could not be moved to a random name", ::GetLastError());
    }
  }

  // A step after the move failed: the file goes back to its own name when it
  // can, so that the user finds it where it was listed.
  auto failAfterRename = [&](std::string reason) {
    report.Reason = std::move(reason);
    if (current != path && RenameByHandle(file.get(), longPath))
      current = path;
    report.RemainingPath = current;
    return report;
  };
  if (truncate) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get()) ||
        !::FlushFileBuffers(file.get()))
      return failAfterRename(WithCode("could not be cut to length 0", ::GetLastError()));
    step(EraseStep::Truncated, current);
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition))
    return failAfterRename(WithCode("could not be deleted", ::GetLastError()));
  file.reset(); // the delete happens as our only handle closes
  step(EraseStep::Deleted, current);

  if (!Gone(currentLong) || !Gone(longPath)) {
    report.Reason = "still exists after the delete";
    report.RemainingPath = Gone(currentLong) ? path : current;
    return report;
  }
  report.Erased = true;
  report.RemainingPath.clear();
  return report;
}

} // namespace vanix
