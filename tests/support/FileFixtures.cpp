/*
 * Creates, reads and lists files by wide path, and sets up links and open files that need a second
 * program. The file functions pass their paths through LookupForm before they reach Win32. The
 * link functions translate both names to Unix paths, start ln or rm through RunUnixProgram and
 * poll the file system until the result shows. FileHolder starts a helper process and coordinates
 * with it through two inherited events, one that reports the file as open and one that tells the
 * helper to let go. Failed writes and folder creations throw, while the link functions and
 * FileHolder report failure as false.
 */
#include "support/FileFixtures.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "shell/WidePath.h"

namespace vanix::test {
namespace {

// Win32 strips trailing dots and spaces from ordinary paths, so "C:\a\b." would reach the file
// "b"; the "\\?\" form keeps the name. Relative paths stay as they are because that form does not
// resolve them.
std::wstring LookupForm(const std::wstring &path) {
  return IsAbsoluteWidePath(path) ? ExtendedLengthPath(path) : path;
}

// The Unix path of a Windows path, from Wine's own kernel32 export.
std::string UnixPathOf(const std::wstring &path) {
  using Converter = char *(CDECL *)(const wchar_t *);
  // The export exists only in Wine's kernel32. Elsewhere the lookup gives null and the result is
  // empty, which the link functions turn into false.
  const auto convert = reinterpret_cast<Converter>(reinterpret_cast<void *>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert)
    return {};
  char *unix = convert(path.c_str());
  if (!unix)
    return {};
  // Copied before the buffer is freed: Wine allocates it on the process heap and leaves freeing it
  // to the caller.
  std::string result = unix;
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return result;
}

// Keeps a path with spaces together as one argument. Nothing is escaped, so the text must not
// contain a double quote.
std::wstring Quoted(const std::wstring &text) { return L"\"" + text + L"\""; }

} // namespace

void WriteWideFile(const std::wstring &path, const std::vector<std::uint8_t> &bytes) {
  // CREATE_ALWAYS empties an existing file, so old content longer than the new bytes leaves no
  // tail.
  FileHandle file(::CreateFileW(LookupForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    throw std::runtime_error("cannot create " + WideToUtf8(path));
  DWORD written = 0;
  // For no bytes the write is skipped, and the file just created stays at length zero.
  if (!bytes.empty() &&
      !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    throw std::runtime_error("cannot write " + WideToUtf8(path));
}

void WriteWideFileText(const std::wstring &path, const std::string &text) {
  WriteWideFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void CreateWideFolder(const std::wstring &path) {
  // Only the last element is created, so the parent must exist. GetLastError has to be read
  // straight after the failed call.
  if (!::CreateDirectoryW(LookupForm(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    throw std::runtime_error("cannot create " + WideToUtf8(path));
}

// A file that cannot be opened and an empty file both give an empty result; WideExists tells a
// missing file from an empty one.
std::vector<std::uint8_t> ReadWideFile(const std::wstring &path) {
  // Sharing reads, writes and deletion lets this open succeed beside another open handle, as long
  // as that handle's own sharing permits reading.
  FileHandle file(::CreateFileW(LookupForm(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  std::vector<std::uint8_t> bytes;
  if (!file)
    return bytes;
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file.get(), &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty())
    ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  // Cuts the buffer to what was really read; a failed read leaves the count at 0 and so returns
  // nothing.
  bytes.resize(read);
  return bytes;
}

bool WideExists(const std::wstring &path) {
  return ::GetFileAttributesW(LookupForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> WideNames(const std::wstring &folder) {
  // The search needs a pattern inside the folder: "C:\a" becomes "C:\a\*", and a backslash already
  // there is not doubled.
  std::wstring pattern = folder;
  if (!pattern.empty() && pattern.back() != L'\\')
    pattern += L'\\';
  WIN32_FIND_DATAW record;
  std::vector<std::wstring> names;
  FindHandle search(::FindFirstFileW(LookupForm(pattern + L"*").c_str(), &record));
  if (!search)
    return names;
  do {
    const std::wstring name = record.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(name);
  } while (::FindNextFileW(search.get(), &record));
  // The search promises no order. Sorting by code unit gives tests a fixed one, with "B" before
  // "a".
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Starts a Unix program (Wine gives no handle for it) and waits, with a
// bound, until `done` says its work shows.
bool RunUnixProgram(const wchar_t *program, std::wstring commandLine, const std::function<bool()> &done) {
  // The program's standard handles are the null device's, not this
  // process's: a Unix program that Wine starts on this process's standard
  // output leaves everything this process writes there afterwards lost (the
  // test program's results after the call went missing, while it ran on and
  // passed).
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  // The handle must be inheritable, and CreateProcessW below must be told to inherit, or the
  // program could not use it as its standard handles.
  const FileHandle nowhere(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                         nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere.get();
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line buffer, which is why the string is taken by value
  // and passed through data().
  if (!nowhere || !::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &startup, &process))
    return false;
  if (process.hProcess)
    ::CloseHandle(process.hProcess);
  if (process.hThread)
    ::CloseHandle(process.hThread);
  // 200 rounds of 25 ms bound the wait to about five seconds. The condition is checked before the
  // first sleep, so quick work costs no delay.
  for (int i = 0; i < 200; ++i) {
    if (done())
      return true;
    ::Sleep(25);
  }
  return false;
}

} // namespace

bool MakeUnixSymlink(const std::wstring &target, const std::wstring &link) {
  const std::string unixTarget = UnixPathOf(target);
  const std::string unixLink = UnixPathOf(link);
  if (unixTarget.empty() || unixLink.empty())
    return false;
  // The link's existence is the only sign of success, so its name must be free beforehand;
  // otherwise the first check would already pass.
  return RunUnixProgram(L"Z:\\bin\\ln",
                        L"\"/bin/ln\" \"-s\" " + Quoted(Utf8ToWide(unixTarget)) + L" " +
                            Quoted(Utf8ToWide(unixLink)),
                        [&] { return WideExists(link); });
}

bool RemoveUnixSymlink(const std::wstring &link) {
  const std::string unixLink = UnixPathOf(link);
  if (unixLink.empty())
    return false;
  // Wine removes neither a link to a folder nor the folder through it.
  return RunUnixProgram(L"Z:\\bin\\rm", L"\"/bin/rm\" " + Quoted(Utf8ToWide(unixLink)),
                        [&] { return !WideExists(link); });
}

FileHolder::FileHolder(const std::wstring &path, DWORD access, DWORD share) {
  // Inheritable handles keep their numeric value in the child process, so the two events can be
  // passed as decimal numbers on the command line.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  KernelHandle ready(::CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  release_.reset(::CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  // On an early return holding_ stays false, and tests have to check Holding() before relying on
  // the open file.
  if (!ready || !release_)
    return;
  std::wstring holder = Utf8ToWide(VANIX_FILE_HOLDER);
  // Turns a Unix path into one on Wine's Z: drive, which maps the Unix root: "/build/holder"
  // becomes "Z:\build\holder".
  std::replace(holder.begin(), holder.end(), L'/', L'\\');
  holder = L"Z:" + holder;
  std::wstring commandLine = Quoted(holder) + L" " + Quoted(path) + L" " + std::to_wstring(access) + L" " +
                             std::to_wstring(share) + L" " +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(ready.get())) + L" " +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(release_.get()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(holder.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
    return;
  process_.reset(process.hProcess);
  ::CloseHandle(process.hThread);
  // The order matters: index 0 is the ready event, so only that gives WAIT_OBJECT_0. If the helper
  // exits first the result is one higher, and after 20 seconds it is a timeout; both leave
  // holding_ false. Waiting on the process as well spares the full timeout when the helper fails
  // early.
  const HANDLE waits[] = {ready.get(), process_.get()};
  holding_ = ::WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0;
}

// Signals first and then waits up to ten seconds for the helper to exit, so that the file is
// normally free again when the destructor returns. A helper that does not react is terminated.
// Both handles may be empty after a failed construction, hence the checks.
FileHolder::~FileHolder() {
  if (release_)
    ::SetEvent(release_.get());
  if (process_ && ::WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0)
    ::TerminateProcess(process_.get(), 1);
}

} // namespace vanix::test
