#include "erase/engine/ByHandle.h"

#include <cstring>
#include <vector>

#include "erase/engine/PathParts.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// The native form SetFileInformationByHandle takes for a new full name.
std::wstring NativeForm(const std::wstring &longPath) { return L"\\??\\" + longPath.substr(4); }

bool SamePart(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// The full path the open handle reached, in the "\\?\X:\..." form; empty
// when the system cannot say.
std::wstring ReachedPath(HANDLE file) {
  std::wstring reached(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, reached.data(), static_cast<DWORD>(reached.size()), 0);
  if (length >= reached.size()) {
    reached.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, reached.data(), static_cast<DWORD>(reached.size()), 0);
  }
  reached.resize(length < reached.size() ? length : 0);
  return reached;
}

// Where the handle is below its volume's root ("\\dir\\name"), and whether
// that volume is the one the listed drive names. For paths that the call
// above cannot name back (Wine's stops at MAX_PATH characters); a share is
// refused then, which is the safe side.
PathMatch MatchBelowVolume(HANDLE file, const std::wstring &longPath) {
  bool share = false;
  const std::wstring_view plain = WithoutLongPrefix(longPath, share);
  const std::vector<std::wstring_view> parts = PathPartsOf(plain);
  if (share || parts.size() < 2)
    return PathMatch::Different;
  const std::wstring root = L"\\\\?\\" + std::wstring(parts[0]) + L"\\";
  DWORD serial = 0;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info) ||
      !::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ||
      serial != info.dwVolumeSerialNumber)
    return PathMatch::Different;
  std::vector<std::uint8_t> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto *name = reinterpret_cast<FILE_NAME_INFO *>(buffer.data());
  if (!::GetFileInformationByHandleEx(file, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
    return PathMatch::Different;
  const std::wstring_view below(name->FileName, name->FileNameLength / sizeof(wchar_t));
  return MatchPathParts(plain.substr(parts[0].size()), below, SamePart);
}

std::wstring TrimmedName(std::wstring name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
    name.pop_back();
  return name;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

std::string WithCode(const char *what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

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

// One call when the parts match.
bool ReadHandleFacts(HANDLE handle, HandleFacts &facts) {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return false;
  facts.Attributes = basic.FileAttributes;
  facts.Size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  facts.Links = standard.NumberOfLinks;
  return true;
}

bool ReachedAnotherPath(HANDLE file, const std::wstring &longPath, const HandleFacts &facts) {
  const std::wstring reached = ReachedPath(file);
  const PathMatch match =
      reached.empty() ? MatchBelowVolume(file, longPath) : MatchPathParts(longPath, reached, SamePart);
  switch (match) {
  case PathMatch::Same:
    return false;
  case PathMatch::Different:
    return true;
  case PathMatch::SameButTrailingDots:
    break;
  }
  // The system named the file without the trailing dots or spaces of its
  // name, as Wine does. A link "name." to a file "name" beside it would read
  // the same: when "name" is this very file and it has only one name, the
  // listed name reached it through a link (a folder never has two names).
  const std::wstring trimmed = WideFolderOf(longPath) + TrimmedName(WideNameOf(longPath));
  const FileHandle other(::CreateFileW(trimmed.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{}, otherInfo{};
  return other && ::GetFileInformationByHandle(file, &info) &&
         ::GetFileInformationByHandle(other.get(), &otherInfo) && SameFile(info, otherInfo) &&
         ((facts.Attributes & FILE_ATTRIBUTE_DIRECTORY) || facts.Links == 1);
}

bool RenameByHandle(const EraseFileCalls &calls, HANDLE file, const std::wstring &newLongPath) {
  const std::wstring target = NativeForm(newLongPath);
  const std::size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
  info->ReplaceIfExists = FALSE; // never over another file
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, target.data(), bytes);
  return calls.SetInfo(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

bool NameGone(const std::wstring &longPath) {
  if (::GetFileAttributesW(longPath.c_str()) != INVALID_FILE_ATTRIBUTES)
    return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring WidenAscii(const std::string &ascii) { return std::wstring(ascii.begin(), ascii.end()); }

} // namespace vanix
