/*
 * Puts file searches, version resources, dropped file names and folder creation behind calls that
 * take either the wide or the ANSI Win32 function. One flag, set by a probe during static
 * initialisation, steers that choice. On the ANSI road a path is narrowed by WideToAnsi before the
 * call, and names that come back are widened by AnsiToWide. The two existence tests search through
 * WideFindFirstFile and so follow the same choice. The module name and the path key do not consult
 * the flag.
 */
#include "shell/U_UnicodeUtils.h"

#include <algorithm>
#include <cstring>

#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {

std::wstring AnsiToWide(std::string_view text) {
  if (text.empty())
    return {};
  // Called without a buffer, this only measures. The length is passed explicitly, so the size
  // counts no terminator and the string is filled exactly by the second call.
  const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string WideToAnsi(std::wstring_view text) {
  if (text.empty())
    return {};
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

bool ProbeWideApi() {
  char buffer[1024];
  const UINT length = ::GetWindowsDirectoryA(buffer, sizeof buffer);
  // The system returns the needed size instead of the length when the buffer is too small, so the
  // count is capped to stay inside it. "C:\Windows" becomes the pattern "C:\Windows\*.*".
  std::string pattern(buffer, std::min<UINT>(length, sizeof buffer));
  if (pattern.empty() || pattern.back() != '\\')
    pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAW record;
  FindHandle search(::FindFirstFileW(AnsiToWide(pattern).c_str(), &record));
  return search.valid();
}

// Runs as a dynamic initialiser: a static object of another source file that is built earlier
// still reads false here and takes the ANSI road.
bool WideApiAvailable = ProbeWideApi();

namespace {

// Copies an ANSI name into a fixed wide field, always null-terminated.
template <std::size_t N> void CopyAnsiName(const char *name, wchar_t (&field)[N]) {
  const std::wstring wide = AnsiToWide(name);
  // One element stays free for the terminator: a 14-character alternate name field takes at most
  // 13 characters, and a longer name is cut.
  const std::size_t count = std::min(wide.size(), N - 1);
  std::copy_n(wide.data(), count, field);
  field[count] = L'\0';
}

// Matches "C:" and "C:\" only. A drive root has no entry in a parent folder, so a file search
// cannot find it and WideDirectoryExists has to treat it apart.
bool IsDriveRootForm(const std::wstring &path) {
  return (path.size() == 2 && path[1] == L':') || (path.size() == 3 && path[1] == L':' && path[2] == L'\\');
}

// 1 = directory bit set, 0 = clear, -1 = nothing found.
int FirstMatchIsDirectory(const std::wstring &path) {
  WIN32_FIND_DATAW record;
  FindHandle search(WideFindFirstFile(path, record));
  if (!search)
    return -1;
  return (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

} // namespace

// The caller owns the returned search handle and must close it with FindClose. On failure it is
// INVALID_HANDLE_VALUE, and the ANSI road then leaves the record untouched.
HANDLE WideFindFirstFile(const std::wstring &path, WIN32_FIND_DATAW &record) {
  // An absolute path goes in its "\\?\" form: any length, and a name with
  // trailing dots or spaces is looked up as it is, not as its trimmed twin.
  if (WideApiAvailable)
    return ::FindFirstFileW(FileCallPath(path).c_str(), &record);
  WIN32_FIND_DATAA ansi;
  const HANDLE search = ::FindFirstFileA(WideToAnsi(path).c_str(), &ansi);
  if (search == INVALID_HANDLE_VALUE)
    return search;
  // Copied field by field because the two records differ in the character type, and so the size,
  // of their name arrays.
  record.dwFileAttributes = ansi.dwFileAttributes;
  record.ftCreationTime = ansi.ftCreationTime;
  record.ftLastAccessTime = ansi.ftLastAccessTime;
  record.ftLastWriteTime = ansi.ftLastWriteTime;
  record.nFileSizeHigh = ansi.nFileSizeHigh;
  record.nFileSizeLow = ansi.nFileSizeLow;
  record.dwReserved0 = ansi.dwReserved0;
  record.dwReserved1 = ansi.dwReserved1;
  CopyAnsiName(ansi.cFileName, record.cFileName);
  CopyAnsiName(ansi.cAlternateFileName, record.cAlternateFileName);
  return search;
}

// Both a directory (1) and a missing entry (-1) give false.
bool WideFileExists(const std::wstring &path) { return FirstMatchIsDirectory(path) == 0; }

bool WideDirectoryExists(const std::wstring &path) {
  if (IsDriveRootForm(path)) {
    const char root[] = {static_cast<char>(path[0] & 0xFF), ':', '\\', '\0'};
    return ::GetDriveTypeA(root) != DRIVE_UNKNOWN;
  }
  return FirstMatchIsDirectory(path) == 1;
}

DWORD WideGetFileVersionInfoSize(const wchar_t *fileName, DWORD *handle) {
  if (WideApiAvailable)
    return ::GetFileVersionInfoSizeW(fileName, handle);
  return ::GetFileVersionInfoSizeA(WideToAnsi(fileName).c_str(), handle);
}

bool WideGetFileVersionInfo(const wchar_t *fileName, DWORD handle, DWORD length, void *buffer) {
  if (WideApiAvailable)
    return ::GetFileVersionInfoW(fileName, handle, length, buffer) != FALSE;
  return ::GetFileVersionInfoA(WideToAnsi(fileName).c_str(), handle, length, buffer) != FALSE;
}

UINT WideDragQueryFile(HDROP drop, UINT index, wchar_t *buffer, UINT capacity) {
  if (WideApiAvailable)
    return ::DragQueryFileW(drop, index, buffer, capacity);
  // Without a buffer the answer is a number alone: the count of files for index 0xFFFFFFFF,
  // otherwise the name's length in ANSI bytes.
  if (capacity == 0 || buffer == nullptr)
    return ::DragQueryFileA(drop, index, nullptr, 0);
  std::string ansi(capacity, '\0');
  const UINT length = ::DragQueryFileA(drop, index, ansi.data(), capacity);
  ansi.resize(std::min<UINT>(length, capacity));
  const std::wstring wide = AnsiToWide(ansi);
  // The early return above guarantees a capacity of at least 1, so this cannot wrap. The count is
  // taken after widening, since a double-byte character becomes a single wide one.
  const std::size_t count = std::min<std::size_t>(wide.size(), capacity - 1);
  std::copy_n(wide.data(), count, buffer);
  buffer[count] = L'\0';
  return static_cast<UINT>(count);
}

std::wstring WideModuleFileName(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A failed call returns 0, which is below the buffer size, so it leaves through the same exit
    // with an empty string. A cut path retries with 520, then 1040 characters.
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer means the path was cut: try again with room to spare.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool WideCreateDirectory(const std::wstring &path, SECURITY_ATTRIBUTES *security) {
  if (!WideApiAvailable)
    return ::CreateDirectoryA(WideToAnsi(path).c_str(), security) != FALSE;
  // The extended form switches off the system's own path parsing, so the path must already be
  // absolute and use backslashes. Parents are not created, and a folder that exists already gives
  // false.
  return ::CreateDirectoryW(ExtendedLengthPath(path).c_str(), security) != FALSE;
}

std::wstring FileSystemPathKey(const std::wstring &path) {
  std::wstring key = path;
  // Most paths are plain ASCII: their upper case needs no table.
  bool ascii = true;
  for (wchar_t &c : key) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (ascii)
    return key;
  // The loop may have upper-cased the start of the key before it met a non-ASCII letter. The
  // mapping therefore reads from the untouched path and overwrites the whole key; if it fails, the
  // key is the path as given.
  if (!key.empty() &&
      ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()),
                     key.data(), static_cast<int>(key.size())) == 0)
    key = path;
  return key;
}

} // namespace vanix
