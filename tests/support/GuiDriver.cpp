#include "support/GuiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "shell/WidePath.h"

namespace vanix::test {

namespace {

// A window's text, asked from another thread with a time limit: under Wine a
// message sent to a box whose modal loop is just starting can stay
// unanswered, and a plain GetWindowText would then wait for ever (the box,
// never answered, would block the test with it). Empty when not answered.
std::optional<std::string> TextOf(HWND window) {
  char text[1024] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                             2000, &length))
    return std::nullopt;
  // The reply counts the characters copied, without the terminator. The clamp to 1023 keeps the
  // read inside the buffer whatever number the window's procedure returned.
  return std::string(text, std::min<std::size_t>(length, sizeof text - 1));
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

struct BoxSearch {
  HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
  if (::IsWindowVisible(window) && ClassOf(window) == "#32770") {
    reinterpret_cast<BoxSearch *>(parameter)->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
  auto *box = reinterpret_cast<SeenBox *>(parameter);
  const std::string kind = ClassOf(child);
  if (kind == "Static") {
    // A static that is empty or does not answer in time adds nothing, not even a separator: "A",
    // "" and "B" give "A\nB".
    const std::string text = TextOf(child).value_or("");
    if (!text.empty())
      box->text += box->text.empty() ? text : "\n" + text;
  } else if (kind == "Button") {
    box->buttonIds.push_back(::GetDlgCtrlID(child));
  }
  return TRUE;
}

} // namespace

namespace {

struct WindowSearch {
  DWORD processId;
  const wchar_t *className;
  bool shownOnly;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto &search = *reinterpret_cast<WindowSearch *>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (owner != search.processId || (search.shownOnly && !::IsWindowVisible(window)) ||
      std::wstring(name) != search.className)
    return TRUE;
  search.found = window;
  return FALSE;
}

} // namespace

HWND TopLevelWindowOf(DWORD processId, const wchar_t *className, bool shownOnly) {
  WindowSearch search{processId, className, shownOnly, nullptr};
  ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

bool Pump(const std::function<bool()> &done, DWORD limitMs, bool dropTimers) {
  const ULONGLONG start = ::GetTickCount64();
  while (!done()) {
    if (::GetTickCount64() - start > limitMs)
      return false;
    MSG message;
    if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT || (dropTimers && message.message == WM_TIMER))
        continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  return true;
}

} // namespace

bool PumpUntil(const std::function<bool()> &done, DWORD limitMs) { return Pump(done, limitMs, false); }

bool PumpWithoutTimers(const std::function<bool()> &done, DWORD limitMs) { return Pump(done, limitMs, true); }

bool PumpSentUntil(const std::function<bool()> &done, DWORD limitMs) {
  const ULONGLONG start = ::GetTickCount64();
  while (!done()) {
    if (::GetTickCount64() - start > limitMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    // Peeking delivers the waiting sent messages as a side effect. The filter and PM_NOREMOVE
    // leave posted messages in the queue for a later pump.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return true;
}

void PumpPending() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT)
      continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

BoxAnswerer::BoxAnswerer(DWORD threadId) : threadId_(threadId) {
  AnswerWith(IDOK);
  // Started last, because Watch calls the handler without testing whether one is set.
  watcher_ = std::thread([this] { Watch(); });
}

BoxAnswerer::~BoxAnswerer() {
  // Must come before the join: Watch ends only when it sees this flag.
  stop_ = true;
  watcher_.join();
}

void BoxAnswerer::AnswerWith(int buttonId) {
  AnswerWith([buttonId](HWND box) { PressButton(box, buttonId); });
}

void BoxAnswerer::AnswerWith(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<SeenBox> BoxAnswerer::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::size_t BoxAnswerer::Count() const {
  std::lock_guard lock(mutex_);
  return seen_.size();
}

// Posted rather than sent, so the watcher does not wait while the box handles the click; the box's
// own modal loop picks the message up.
void BoxAnswerer::PressButton(HWND box, int buttonId) {
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(box, buttonId)));
}

void BoxAnswerer::Watch() {
  while (!stop_) {
    BoxSearch search;
    ::EnumThreadWindows(threadId_, FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
      ::Sleep(20);
      continue;
    }
    SeenBox box;
    const std::optional<std::string> caption = TextOf(search.found);
    if (!caption) {
      // Not answering: a posted message wakes its loop, then look again.
      ::PostMessageW(search.found, WM_NULL, 0, 0);
      // Nothing has been recorded yet, so looking again does not enter the box twice.
      continue;
    }
    box.caption = *caption;
    ::EnumChildWindows(search.found, CollectChild, reinterpret_cast<LPARAM>(&box));
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(box);
      // Copied under the lock but called outside it: a handler may take long, or call AnswerWith
      // or Count itself, which would deadlock on this mutex. The box is recorded before it is
      // answered, so the test thread finds it in Seen once the box has closed.
      handler = handler_;
    }
    handler(search.found);
    // One answer per box: wait until it has gone.
    while (!stop_ && ::IsWindow(search.found) && ::IsWindowVisible(search.found))
      ::Sleep(10);
  }
}

std::string WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The buffer has one place more than the text for the terminator; resizing to the count really
  // copied drops it again.
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return WideToUtf8(text);
}

void ThreadGate::HoldOnce() {
  if (used_.exchange(true))
    return;
  ::SetEvent(held_.get());
  if (::WaitForSingleObject(release_.get(), kHoldMostMs) == WAIT_OBJECT_0)
    return;
  // A test that never releases what it held has lost its way: that fails it.
  // The worker stays held until the gate's owner lets go (at the latest when
  // it is destroyed), so nothing goes on as if the test had meant it.
  ADD_FAILURE() << "a worker held by the test was not released within " << kHoldMostMs / 1000 << " s";
  ::WaitForSingleObject(release_.get(), INFINITE);
}

bool ThreadGate::WaitUntilHeld() {
  // Polled with a zero timeout between messages, so a worker that sends a message to this thread
  // on its way to the gate is not blocked.
  return PumpUntil([&] { return ::WaitForSingleObject(held_.get(), 0) == WAIT_OBJECT_0; });
}

void ThreadGate::Release() { ::SetEvent(release_.get()); }

} // namespace vanix::test
