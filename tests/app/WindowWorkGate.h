#pragma once

// Holds one of the window's workers in the middle of its work until the test
// releases it: the erase worker after its first erase step of one kind, or
// the free-space wipe's thread at its first progress with bytes written.
#include <atomic>
#include <memory>

#include "app/U_MainDlg.h"
#include "erase/freespace/FreeSpaceFill.h"
#include "support/GuiDriver.h"

namespace vanix::test {

class WindowWorkGate {
public:
  // Holds the erase worker at the `nth` time it reaches `at` (the first pass
  // of a run's second file of three passes: EraseStep::Pass, 4).
  WindowWorkGate(TMainDlg &dlg, EraseStep at, int nth = 1) : dlg_(dlg) {
    dlg.SetEraseStepHook(
        [gate = gate_, at, nth, seen = std::make_shared<std::atomic<int>>(0)](EraseStep step) {
          if (step == at && ++*seen >= nth)
            gate->HoldOnce();
        });
  }
  explicit WindowWorkGate(TMainDlg &dlg) : dlg_(dlg) {
    dlg.SetWipeProgressHook([gate = gate_](const FreeSpaceProgress &progress) {
      if (progress.BytesDone > 0)
        gate->HoldOnce();
    });
  }
  ~WindowWorkGate() {
    Release();
    dlg_.SetEraseStepHook(nullptr);
    dlg_.SetWipeProgressHook(nullptr);
  }
  WindowWorkGate(const WindowWorkGate &) = delete;
  WindowWorkGate &operator=(const WindowWorkGate &) = delete;

  bool WaitUntilHeld() { return gate_->WaitUntilHeld(); }
  void Release() { gate_->Release(); }

private:
  TMainDlg &dlg_;
  std::shared_ptr<ThreadGate> gate_ = std::make_shared<ThreadGate>();
};

} // namespace vanix::test
