/*
 * Reads a column of another process's list view by placing an LVITEMW and a text buffer in that
 * process, where the control can follow the pointers. For each row RemoteListColumn writes the
 * item, sends the message and copies the text back. The item's layout depends on the pointer size,
 * so both processes need the same bitness.
 */
#include "support/RemoteListView.h"

#include <commctrl.h>

#include <cstdint>

#include "shell/Handles.h"

namespace vanix::test {

namespace {

// Memory committed in another process, released at the end.
class RemoteBuffer {
public:
  RemoteBuffer(HANDLE process, SIZE_T size)
      : process_(process), address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (address_)
      ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer &) = delete;
  RemoteBuffer &operator=(const RemoteBuffer &) = delete;
  std::uint8_t *get() const { return static_cast<std::uint8_t *>(address_); }

private:
  HANDLE process_;
  void *address_;
};

} // namespace

std::vector<std::wstring> RemoteListColumn(HWND list, int column) {
  std::vector<std::wstring> texts;
  DWORD processId = 0;
  if (!list || !::GetWindowThreadProcessId(list, &processId))
    return texts;
  const KernelHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  constexpr int kText = 1024;
  // One block holds the item with the text right behind it. Declared after the process handle, it
  // is freed while that handle is still open.
  const RemoteBuffer remote(process.get(), sizeof(LVITEMW) + kText * sizeof(wchar_t));
  if (!remote.get())
    return texts;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = kText;
    // An address in the other process; here it is only passed on, not followed.
    item.pszText = reinterpret_cast<wchar_t *>(remote.get() + sizeof(LVITEMW));
    ::WriteProcessMemory(process.get(), remote.get(), &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.get()));
    // Zeroed and filled to one character less than its size, so the text stays terminated even at
    // 1023 characters.
    wchar_t text[kText] = {};
    ::ReadProcessMemory(process.get(), remote.get() + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t),
                        nullptr);
    texts.emplace_back(text);
  }
  return texts;
}

} // namespace vanix::test
