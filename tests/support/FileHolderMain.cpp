// A second program that holds a file open, as an indexer, a virus scanner or
// a viewer would: file_holder PATH ACCESS SHARE READY-EVENT RELEASE-EVENT.
// It opens the file, signals READY (an inherited event handle), and keeps the
// file open until RELEASE is signalled.
#include <windows.h>

#include <cstdlib>
#include <cstdint>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t **argv) {
  if (argc != 6)
    return 2;
  std::wstring path = argv[1];
  if (path.size() > 2 && path[1] == L':')
    path = L"\\\\?\\" + path;
  const DWORD access = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const DWORD share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  const auto ready =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[4], nullptr, 10)));
  const auto release =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[5], nullptr, 10)));
  const HANDLE file = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  ::SetEvent(ready);
  ::WaitForSingleObject(release, 60000);
  ::CloseHandle(file);
  return 0;
}
