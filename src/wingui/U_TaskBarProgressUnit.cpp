#include "wingui/U_TaskBarProgressUnit.h"

namespace vanix {

namespace {

// The taskbar list arrived with Windows 7 (version 6.1); the version test is
// on the major number only, like the rest of the program's version checks.
bool SystemMayHaveTaskbarList() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info; // the 148-byte record
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  if (!::GetVersionExA(&info))
    return false;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  return info.dwMajorVersion >= 6;
}

} // namespace

TBPFLAG TaskbarFlagOf(TTaskProgressState state) {
  switch (state) {
  case tpsIndeterminate:
    return TBPF_INDETERMINATE;
  case tpsNormal:
    return TBPF_NORMAL;
  case tpsError:
    return TBPF_ERROR;
  case tpsPaused:
    return TBPF_PAUSED;
  case tpsNone:
    break;
  }
  return TBPF_NOPROGRESS;
}

TaskbarListPtr CreateSystemTaskbarList() {
  TaskbarListPtr list;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_PPV_ARGS(&list))))
    return nullptr;
  // The object's documented lifecycle: initialise before any other call.
  if (FAILED(list->HrInit()))
    return nullptr;
  return list;
}

TTaskProgressBar::TTaskProgressBar(HWND handle, TaskbarListFactory factory) {
  if (!handle || !SystemMayHaveTaskbarList())
    return;
  try {
    handle_ = handle;
    taskbarList_ = factory ? factory() : nullptr;
    if (taskbarList_)
      taskbarList_->SetProgressState(handle_, TBPF_NOPROGRESS);
    max_ = 100;
    position_ = 10;
    state_ = tpsNormal;
    SetState(tpsNormal);
    SetVisible(visible_);
  } catch (...) {
    taskbarList_.Reset();
  }
}

TTaskProgressBar::~TTaskProgressBar() {
  if (taskbarList_)
    taskbarList_->SetProgressState(handle_, TBPF_NOPROGRESS);
}

void TTaskProgressBar::SetMax(std::int32_t value) {
  max_ = value;
  SetPosition(position_);
}

void TTaskProgressBar::SetPosition(std::int32_t value) {
  if (!taskbarList_ || !handle_)
    return;
  position_ = value;
  // Widened with the sign, as the counts have always been passed.
  taskbarList_->SetProgressValue(handle_, static_cast<ULONGLONG>(static_cast<std::int64_t>(position_)),
                                 static_cast<ULONGLONG>(static_cast<std::int64_t>(max_)));
}

void TTaskProgressBar::SetState(TTaskProgressState value) {
  if (taskbarList_ && handle_)
    taskbarList_->SetProgressState(handle_, TaskbarFlagOf(value));
  state_ = value;
}

void TTaskProgressBar::SetVisible(bool value) {
  if (!value)
    SetState(tpsNone);
  else if (state_ != tpsNormal)
    SetState(tpsNormal);
  visible_ = value;
}

} // namespace vanix
