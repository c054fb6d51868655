#include "erase/engine/EraseFileCalls.h"

namespace vanix {

const EraseFileCalls &SystemEraseFileCalls() {
  static const EraseFileCalls calls{
      [](HANDLE file, const void *data, DWORD size, DWORD *written, OVERLAPPED *at) {
        return ::WriteFile(file, data, size, written, at);
      },
      [](HANDLE file) { return ::FlushFileBuffers(file); },
      [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void *info, DWORD size) {
        return ::SetFileInformationByHandle(file, kind, info, size);
      },
  };
  return calls;
}

} // namespace vanix
