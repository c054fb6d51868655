#pragma once

// One running instance per executable. A starting process takes a named lock,
// looks for the running instance's window and, when there is one, brings it to
// the front and hands over its arguments in a WM_COPYDATA message. Without one
// it becomes the running instance and keeps the lock until its window exists,
// so that processes starting at the same moment wait and then find it: no
// hand-over is lost and only one instance runs.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/Handles.h"

namespace vanix {

// Names the instance: the lock's name and the mark on its window, both derived
// from the executable's path (letter case ignored).
struct InstanceIdentity {
  std::wstring lockName;
  std::wstring windowClass;
  ULONG_PTR mark = 0;
};
InstanceIdentity InstanceIdentityFor(const std::wstring &executablePath, const std::wstring &windowClass);

// The start-up lock; released (by the thread that took it) on destruction.
class StartupLock {
public:
  StartupLock() = default;
  explicit StartupLock(HANDLE mutex, bool owned) : mutex_(mutex), held_(owned ? mutex : nullptr) {}
  StartupLock(StartupLock &&other) noexcept = default;
  StartupLock &operator=(StartupLock &&other) noexcept;
  ~StartupLock() { Release(); }
  void Release();
  bool Owned() const { return held_.valid(); }

private:
  KernelHandle mutex_;
  HeldMutex held_; // released before the handle is closed
};

struct InstanceClaim {
  // Another instance took the arguments: this process ends with exit code 0.
  bool handedOver = false;
  // Held by the new running instance until its window is created and marked.
  StartupLock lock;
};

// Waits for the start-up lock, then hands the arguments to the running
// instance of this identity if there is one that accepts them.
InstanceClaim ClaimSingleInstance(const InstanceIdentity &identity,
                                  const std::vector<std::wstring> &arguments);

// Marks the running instance's window so that later starts find it.
void MarkInstanceWindow(HWND window, const InstanceIdentity &identity);

// Sends the arguments; true when the window accepted them.
bool SendHandOver(HWND window, const std::vector<std::wstring> &arguments);
// The arguments carried by a WM_COPYDATA message, or nullopt when it is not a
// hand-over or is malformed. A window that gets them answers TRUE.
std::optional<std::vector<std::wstring>> ReadHandOver(const COPYDATASTRUCT *data);

// This process's arguments, the program path left out.
std::vector<std::wstring> CommandLineArguments();
// The same made absolute in this process's current folder, as a later start
// hands them over: the running instance's folder is another. One that cannot
// be made absolute goes as it is, and the running instance refuses it.
std::vector<std::wstring> AbsoluteCommandLineArguments();

} // namespace vanix
