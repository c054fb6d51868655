// The single-instance hand-over between threads of this process: the lock and
// the window search behave the same between threads as between processes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/SingleInstance.h"
#include "shell/Handles.h"

namespace vanix {
namespace {

using Arguments = std::vector<std::wstring>;

// Used both to register the window class and to build each identity, so the windows and the search
// for them agree on the class.
constexpr wchar_t kClass[] = L"VanixSingleInstanceTest";

// What the test windows received, and whether they accept hand-overs.
std::mutex receivedMutex;
// Written under receivedMutex, because windows of several threads may receive. The tests read it
// without the lock, but only when no claiming thread is running any more.
std::vector<Arguments> received;
std::atomic<bool> accepting{true};

// Runs on the thread that created the window, and only while that thread handles messages. Its
// result is the answer to the sender: TRUE takes the arguments over, FALSE leaves the sender to
// become the running instance itself.
LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    // The data behind lParam is valid only during this message, so the arguments are kept as a
    // copy.
    const auto arguments = ReadHandOver(reinterpret_cast<const COPYDATASTRUCT *>(lParam));
    if (!arguments || !accepting)
      return FALSE;
    std::lock_guard<std::mutex> guard(receivedMutex);
    received.push_back(*arguments);
    return TRUE;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

class SingleInstance : public ::testing::Test {
protected:
  // Once for the suite: a window class belongs to the process, so the windows of every test and
  // thread can use it.
  static void SetUpTestSuite() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReceiverProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    ::RegisterClassW(&windowClass);
  }
  void SetUp() override {
    received.clear();
    accepting = true;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    // The test's name becomes a folder in the path, which gives each test its own lock and mark,
    // apart from those of other tests. Widening char by char is enough for the plain ASCII of test
    // names.
    identity_ =
        InstanceIdentityFor(L"C:\\Tests\\" + std::wstring(name.begin(), name.end()) + L"\\vanix.exe", kClass);
  }
  // A hidden top-level window of this thread, marked for the identity.
  static HWND CreateReceiver(const InstanceIdentity &identity) {
    // With no parent the window is top-level, not message-only, so a search through the top-level
    // windows can find it.
    HWND window = ::CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (window)
      MarkInstanceWindow(window, identity);
    return window;
  }
  // Runs the claim on another thread while this one delivers the messages.
  static InstanceClaim ClaimWhilePumping(const InstanceIdentity &identity, const Arguments &arguments) {
    InstanceClaim claim;
    KernelHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread starter([&] {
      claim = ClaimSingleInstance(identity, arguments);
      ::SetEvent(done.get());
    });
    // The message sent by the other thread is answered only while this thread pumps. Going
    // straight to the join would leave each thread waiting for the other.
    EXPECT_TRUE(PumpUntil(done.get())) << "the claim did not end within a minute";
    starter.join();
    return claim;
  }
  // Pumps this thread's messages until the handle is signalled; false when
  // that takes more than a minute.
  static bool PumpUntil(HANDLE handle) {
    constexpr ULONGLONG kMostMs = 60000;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
      // Each round waits only for what is left of the minute: after 20000 ms at most 40000 more.
      // The check below also keeps the subtraction from going under zero.
      const ULONGLONG spent = ::GetTickCount64() - start;
      if (spent >= kMostMs)
        return false;
      const DWORD wait =
          ::MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(kMostMs - spent), QS_ALLINPUT);
      if (wait == WAIT_OBJECT_0)
        return true;
      // WAIT_OBJECT_0 + 1 means that messages have arrived; a timeout or a failed wait ends here.
      if (wait != WAIT_OBJECT_0 + 1)
        return false;
      MSG message;
      // Empties the queue, because the next wait wakes only for new input. Messages sent from
      // other threads, such as WM_COPYDATA, go to the window procedure inside PeekMessage and do
      // not appear in `message`.
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
    }
  }
  InstanceIdentity identity_;
};

TEST_F(SingleInstance, IdentityFollowsThePathIgnoringCase) {
  const auto a = InstanceIdentityFor(L"C:\\Program Files\\Vanix\\vanix.exe", kClass);
  const auto b = InstanceIdentityFor(L"c:\\program files\\vanix\\VANIX.EXE", kClass);
  const auto c = InstanceIdentityFor(L"D:\\Portable\\vanix.exe", kClass);
  EXPECT_EQ(a.lockName, b.lockName);
  EXPECT_EQ(a.mark, b.mark);
  EXPECT_NE(a.lockName, c.lockName);
  EXPECT_NE(a.mark, 0u);
}

TEST_F(SingleInstance, WithoutARunningInstanceTheStartHoldsTheLock) {
  InstanceClaim claim = ClaimSingleInstance(identity_, {L"C:\\a.txt"});
  EXPECT_FALSE(claim.handedOver);
  EXPECT_TRUE(claim.lock.Owned());
  claim.lock.Release();
  EXPECT_FALSE(claim.lock.Owned());
  EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstance, ArgumentsReachTheRunningInstanceInOrder) {
  HWND window = CreateReceiver(identity_);
  ASSERT_TRUE(window);
  // A path with blanks and a word that is no path show that the arguments are neither split nor
  // sorted on the way.
  const Arguments arguments = {L"C:\\with blanks\\a.txt", L"register", L"C:\\b.txt"};
  InstanceClaim claim = ClaimWhilePumping(identity_, arguments);
  EXPECT_TRUE(claim.handedOver);
  EXPECT_FALSE(claim.lock.Owned());
  EXPECT_EQ(received, std::vector<Arguments>{arguments});
  ::DestroyWindow(window);
}

TEST_F(SingleInstance, WindowsOfOtherInstancesOrRefusingWindowsAreNotUsed) {
  // Of the same class and willing to accept, so only its different identity can keep it from being
  // used.
  HWND other = CreateReceiver(InstanceIdentityFor(L"C:\\Elsewhere\\vanix.exe", kClass));
  ASSERT_TRUE(other);
  EXPECT_FALSE(ClaimWhilePumping(identity_, {L"x"}).handedOver);
  HWND refusing = CreateReceiver(identity_);
  accepting = false;
  // The window now has the right identity but answers FALSE, so the start falls back to holding
  // the lock.
  InstanceClaim claim = ClaimWhilePumping(identity_, {L"y"});
  EXPECT_FALSE(claim.handedOver);
  EXPECT_TRUE(claim.lock.Owned());
  EXPECT_TRUE(received.empty());
  ::DestroyWindow(other);
  ::DestroyWindow(refusing);
}

TEST_F(SingleInstance, ForeignCopyDataIsNoHandOver) {
  std::uint8_t bytes[] = {'a', 0, 0, 0};
  COPYDATASTRUCT data{1234, sizeof bytes, bytes};
  EXPECT_FALSE(ReadHandOver(&data));
  // ReceiverProc passes lParam on unchecked and relies on this empty result for null.
  EXPECT_FALSE(ReadHandOver(nullptr));
}

// Starts at the same moment: exactly one becomes the running instance (it
// creates its window while holding the lock), and every other start's
// argument reaches it.
TEST_F(SingleInstance, SimultaneousStartsEndWithOneInstanceHoldingEveryArgument) {
  constexpr int kStarts = 8;
  // Manual-reset, so one SetEvent lets all eight threads go, including any that reach the wait
  // late.
  KernelHandle go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  KernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  KernelHandle allDecided(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> decided{0};
  std::atomic<int> primaries{0};
  std::wstring primaryArgument;
  std::vector<std::thread> starts;
  for (int index = 0; index < kStarts; ++index) {
    // The index is captured by value because the loop goes on changing it; everything else is
    // shared by reference and outlives the joins.
    starts.emplace_back([&, index] {
      const std::wstring argument = L"C:\\file" + std::to_wstring(index) + L".txt";
      if (::WaitForSingleObject(go.get(), 60000) != WAIT_OBJECT_0)
        ADD_FAILURE() << "start " << index << " was never let go";
      InstanceClaim claim = ClaimSingleInstance(identity_, {argument});
      // A hand-over has been delivered when the claim returns.
      const bool last = ++decided == kStarts;
      if (claim.handedOver) {
        if (last)
          ::SetEvent(allDecided.get());
        return;
      }
      // Only the first to get here writes the string, so a second instance would fail the count
      // below without racing for it.
      if (++primaries == 1)
        primaryArgument = argument;
      // The window must exist before the lock is released. In the other order a waiting start
      // could get the lock, find no window and become a second instance.
      HWND window = CreateReceiver(identity_);
      claim.lock.Release();
      if (last)
        ::SetEvent(allDecided.get());
      // Keeps answering the other starts' hand-overs until the test says stop.
      if (!PumpUntil(stop.get()))
        ADD_FAILURE() << "the running instance was not stopped within a minute";
      ::DestroyWindow(window);
    });
  }
  ::SetEvent(go.get());
  // Not an ASSERT: returning here would destroy threads that are still joinable, which ends the
  // process.
  EXPECT_EQ(::WaitForSingleObject(allDecided.get(), 60000), WAIT_OBJECT_0)
      << "not every start decided within a minute";
  ::SetEvent(stop.get());
  for (std::thread &start : starts)
    start.join();
  EXPECT_EQ(primaries, 1);
  // The running instance sends its own argument to nobody, so it is added by hand: 1 and 7
  // received make 8.
  std::vector<std::wstring> all{primaryArgument};
  for (const Arguments &lines : received) {
    ASSERT_EQ(lines.size(), 1u);
    all.push_back(lines[0]);
  }
  std::sort(all.begin(), all.end());
  std::vector<std::wstring> expected;
  for (int index = 0; index < kStarts; ++index)
    expected.push_back(L"C:\\file" + std::to_wstring(index) + L".txt");
  // Both lists are sorted because the order of arrival varies. Sorting this one as well keeps the
  // comparison right for ten or more starts, where "file10" comes before "file2".
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

} // namespace
} // namespace vanix
