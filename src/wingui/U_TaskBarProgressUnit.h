#pragma once

// Progress on the taskbar button of one window, through the shell's taskbar
// list object. Where that object cannot be had (before Windows 7's taskbar, or
// a shell without it) every call is accepted and nothing shows.
#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cstdint>

namespace vanix {

enum TTaskProgressState : std::uint8_t {
  tpsNone = 0,
  tpsIndeterminate = 1,
  tpsNormal = 2,
  tpsError = 3,
  tpsPaused = 4,
};

// The flag the taskbar takes for a state (TBPF_*).
TBPFLAG TaskbarFlagOf(TTaskProgressState state);

using TaskbarListPtr = Microsoft::WRL::ComPtr<ITaskbarList3>;
// Makes the taskbar list object; answers null when it cannot be had.
using TaskbarListFactory = TaskbarListPtr (*)();
TaskbarListPtr CreateSystemTaskbarList();

class TTaskProgressBar {
public:
  explicit TTaskProgressBar(HWND handle, TaskbarListFactory factory = CreateSystemTaskbarList);
  ~TTaskProgressBar();
  TTaskProgressBar(const TTaskProgressBar &) = delete;
  TTaskProgressBar &operator=(const TTaskProgressBar &) = delete;

  void SetMax(std::int32_t value);
  void SetPosition(std::int32_t value);
  void SetState(TTaskProgressState value);
  void SetVisible(bool value);

  HWND Handle() const { return handle_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Position() const { return position_; }
  TTaskProgressState State() const { return state_; }
  bool Visible() const { return visible_; }
  bool HasTaskbarList() const { return taskbarList_ != nullptr; }

private:
  HWND handle_ = nullptr;
  std::int32_t max_ = 0;
  std::int32_t position_ = 0;
  TTaskProgressState state_ = tpsNone;
  bool visible_ = false;
  TaskbarListPtr taskbarList_;
};

} // namespace vanix
