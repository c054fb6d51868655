#include "cli/CliStartUp.h"

#include <windows.h>

#include "erase/freespace/FreeSpaceWipe.h"

namespace vanix {

namespace {

// No "insert a disk" box for this thread while it lives.
class NoCriticalErrorBoxes {
public:
  NoCriticalErrorBoxes() : set_(::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_) != FALSE) {}
  ~NoCriticalErrorBoxes() {
    if (set_)
      ::SetThreadErrorMode(old_, nullptr);
  }
  NoCriticalErrorBoxes(const NoCriticalErrorBoxes &) = delete;
  NoCriticalErrorBoxes &operator=(const NoCriticalErrorBoxes &) = delete;

private:
  DWORD old_ = 0;
  bool set_;
};

} // namespace

void RemoveLeftoverFillsAndSay(ConsoleStream &err) {
  std::vector<std::wstring> lines;
  {
    // Every local drive is asked, an empty card reader too: no box may stop
    // a scheduled task.
    const NoCriticalErrorBoxes quiet;
    lines = RemoveLeftoverFillsAtStart();
  }
  for (const std::wstring &line : lines)
    err.Write(L"vanixc: " + line + L"\n");
}

} // namespace vanix
