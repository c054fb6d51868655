#pragma once

// Driving real windows from a test: pumping the test thread's messages until
// something holds, and answering modal boxes (class #32770) from a helper
// thread while the test thread sits in their modal loop.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/Handles.h"

namespace vanix::test {

// Pumps all messages of the calling thread until `done` holds. A generous
// limit turns a hang into a failure; it is not a timing check.
bool PumpUntil(const std::function<bool()> &done, DWORD limitMs = 120000);
// Like PumpUntil, but the timer ticks are thrown away unhandled: what must
// not wait for a tick is shown to go on without one.
bool PumpWithoutTimers(const std::function<bool()> &done, DWORD limitMs = 120000);
// Handles only messages sent from other threads (a worker's completion), so
// that no posted message or timer tick runs meanwhile.
bool PumpSentUntil(const std::function<bool()> &done, DWORD limitMs = 120000);
// Handles what is already waiting.
void PumpPending();

// A top-level window of another process, of the class (optionally only a
// shown one); null when there is none.
HWND TopLevelWindowOf(DWORD processId, const wchar_t *className, bool shownOnly);

struct SeenBox {
  std::string caption;
  std::string text;           // the texts of its static controls, joined
  std::vector<int> buttonIds; // ids of its buttons
};

// Watches the windows of one thread for modal boxes and answers each one.
// A window's text, in UTF-8.
std::string WindowText(HWND window);

class BoxAnswerer {
public:
  using Handler = std::function<void(HWND box)>;

  explicit BoxAnswerer(DWORD threadId = ::GetCurrentThreadId());
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer &) = delete;
  BoxAnswerer &operator=(const BoxAnswerer &) = delete;

  // Press this button in the boxes that follow (IDOK at first).
  void AnswerWith(int buttonId);
  // Or do this with them (for example fill in a file dialog).
  void AnswerWith(Handler handler);

  std::vector<SeenBox> Seen() const;
  std::size_t Count() const;

  static void PressButton(HWND box, int buttonId);

private:
  void Watch();

  DWORD threadId_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<SeenBox> seen_;
  std::thread watcher_;
};

// Holds a worker thread once at a point of its choosing (a test hook calls
// HoldOnce there), until the test releases it, so that a test acts in the
// middle of the worker's work. Shared by the hook and the test.
class ThreadGate {
public:
  // On the worker: the first call waits until released, later calls return
  // at once. Not released within kHoldMostMs fails the test.
  void HoldOnce();
  static constexpr DWORD kHoldMostMs = 60000;
  // On the test thread: pumps its messages until the worker is held.
  bool WaitUntilHeld();
  void Release();

private:
  KernelHandle held_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  KernelHandle release_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<bool> used_{false};
};

} // namespace vanix::test
