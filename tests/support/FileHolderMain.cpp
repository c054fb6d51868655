// A second program that holds a file open, as an indexer, a virus scanner or
// a viewer would: file_holder PATH ACCESS SHARE READY-EVENT RELEASE-EVENT.
// It opens the file, signals READY (an inherited event handle), and keeps the
// file open until RELEASE is signalled. For a shell script, which has no
// events to hand down: file_holder PATH ACCESS SHARE --until RELEASE-FILE
// says "holding" on its output once the file is open and keeps it until
// RELEASE-FILE exists (at most a minute). PATH may name a stream, "file:name".
#include <windows.h>

#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int HoldUntilFileExists(HANDLE file, const std::wstring &release) {
  std::fputs("holding\n", stdout);
  std::fflush(stdout);
  for (int waited = 0; waited < 60000; waited += 50) {
    if (::GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES)
      break;
    ::Sleep(50);
  }
  ::CloseHandle(file);
  return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc != 6)
    return 2;
  const bool untilFile = std::wstring(argv[4]) == L"--until";
  std::wstring path = argv[1];
  if (path.size() > 2 && path[1] == L':')
    path = L"\\\\?\\" + path;
  const DWORD access = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  const HANDLE file = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  if (untilFile)
    return HoldUntilFileExists(file, argv[5]);
  const auto ready =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[4], nullptr, 10)));
  const auto release =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[5], nullptr, 10)));
  ::SetEvent(ready);
  ::WaitForSingleObject(release, 60000);
  ::CloseHandle(file);
  return 0;
}
