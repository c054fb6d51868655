// The taskbar list under Wine answers every call but shows nothing, so what
// the class sends is recorded by a taskbar list of the test's own.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "wingui/U_TaskBarProgressUnit.h"

namespace vanix {
namespace {

// One call to the taskbar as the recorder saw it. Fields that an operation does not use keep fixed
// values, zeros for a state and TBPF_NOPROGRESS for a value, so the defaulted comparison of all
// members is exact and whole vectors of calls can be compared in order.
struct Call {
  enum Kind { Value, State } kind;
  ULONGLONG completed = 0, total = 0;
  TBPFLAG flags = TBPF_NOPROGRESS;
  bool operator==(const Call &) const = default;
};

Call ValueCall(ULONGLONG completed, ULONGLONG total) {
  return {Call::Value, completed, total, TBPF_NOPROGRESS};
}
Call StateCall(TBPFLAG flags) { return {Call::State, 0, 0, flags}; }

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints value(10/7) or
// state(4) instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Call &call) {
  if (call.kind == Call::Value)
    return out << "value(" << call.completed << "/" << call.total << ")";
  return out << "state(" << call.flags << ")";
}

// Lives inside the fixture, so Release only counts and never deletes. The count starts at 1 for
// the fixture's own hold; a return to 1 means that every reference taken by others was given back.
class RecordingTaskbar : public ITaskbarList3 {
public:
  std::vector<Call> calls;
  HWND lastWindow = nullptr;
  ULONG references = 1;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 ||
        iid == IID_ITaskbarList3) {
      *object = this;
      // A successful query hands out a counted reference, which the caller must release for the
      // final count to balance.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  // ITaskbarList, ITaskbarList2
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
  // ITaskbarList3: the two operations in use are recorded.
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
    lastWindow = window;
    calls.push_back(ValueCall(completed, total));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG flags) override {
    lastWindow = window;
    calls.push_back(StateCall(flags));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT *) override { return S_OK; }
};

// The factory functions take no arguments and capture nothing, so the current fixture's recorder
// reaches them through this global. It is valid only between SetUp and TearDown.
RecordingTaskbar *recorder = nullptr;
TaskbarListPtr Recorder() { return TaskbarListPtr(recorder); }
TaskbarListPtr NoTaskbar() { return nullptr; }

class TaskProgress : public ::testing::Test {
protected:
  void SetUp() override {
    recorder = &taskbar_;
    // A message-only window of a system class needs no registration and never appears. That is
    // enough here, as the recorder merely stores the handle.
    window_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // A fatal failure here skips the test body, while TearDown still runs.
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(window_);
    recorder = nullptr;
  }
  RecordingTaskbar taskbar_;
  HWND window_ = nullptr;
};

TEST_F(TaskProgress, ConstructionHidesTheProgressAndKeepsTenOfAHundred) {
  {
    // The inner scope ends the bar's life before the last two checks, which look at what its
    // destructor did.
    TTaskProgressBar bar(window_, Recorder);
    EXPECT_EQ(taskbar_.calls, (std::vector<Call>{StateCall(TBPF_NOPROGRESS), StateCall(TBPF_NORMAL),
                                                 StateCall(TBPF_NOPROGRESS)}));
    EXPECT_EQ(taskbar_.lastWindow, window_);
    EXPECT_EQ(bar.Handle(), window_);
    EXPECT_EQ(bar.Max(), 100);
    // Ten of a hundred is held by the object alone: the sequence checked above contains no value
    // call.
    EXPECT_EQ(bar.Position(), 10);
    EXPECT_EQ(bar.State(), tpsNone);
    EXPECT_FALSE(bar.Visible());
    taskbar_.calls.clear();
  }
  EXPECT_EQ(taskbar_.calls, std::vector<Call>{StateCall(TBPF_NOPROGRESS)}) << "destruction clears the button";
  EXPECT_EQ(taskbar_.references, 1u) << "the interface is released";
}

TEST_F(TaskProgress, AMaximumRightAfterConstructionSendsTheStoredPosition) {
  TTaskProgressBar bar(window_, Recorder);
  taskbar_.calls.clear();
  bar.SetMax(7);
  // The stored position goes out unclamped, 10 against a maximum of 7.
  EXPECT_EQ(taskbar_.calls, std::vector<Call>{ValueCall(10, 7)});
  bar.SetPosition(3);
  EXPECT_EQ(taskbar_.calls.back(), ValueCall(3, 7));
  bar.SetPosition(-1); // widened with its sign
  // Sign extension turns -1 into 18446744073709551615; widening it as an unsigned 32-bit number
  // would give 4294967295 and fail.
  EXPECT_EQ(taskbar_.calls.back(), ValueCall(~0ull, 7));
}

TEST_F(TaskProgress, StatesSendTheirFlags) {
  TTaskProgressBar bar(window_, Recorder);
  const struct {
    TTaskProgressState state;
    TBPFLAG flag;
  } cases[] = {{tpsNone, TBPF_NOPROGRESS},
               {tpsIndeterminate, TBPF_INDETERMINATE},
               {tpsNormal, TBPF_NORMAL},
               {tpsError, TBPF_ERROR},
               {tpsPaused, TBPF_PAUSED}};
  // The first case repeats the state left by construction, so a call is expected even when the
  // state does not change.
  for (const auto &c : cases) {
    taskbar_.calls.clear();
    bar.SetState(c.state);
    EXPECT_EQ(taskbar_.calls, std::vector<Call>{StateCall(c.flag)}) << int(c.state);
    EXPECT_EQ(bar.State(), c.state);
  }
  EXPECT_EQ(TaskbarFlagOf(tpsError), 4);
}

TEST_F(TaskProgress, ShowingSendsNormalOnlyWhenNotNormalAlready) {
  TTaskProgressBar bar(window_, Recorder);
  bar.SetState(tpsNormal);
  taskbar_.calls.clear();
  bar.SetVisible(true);
  // The state is already normal, so showing has nothing to send; from tpsNone below, the same
  // request sends one call.
  EXPECT_TRUE(taskbar_.calls.empty());
  EXPECT_TRUE(bar.Visible());
  bar.SetState(tpsNone);
  taskbar_.calls.clear();
  bar.SetVisible(true);
  EXPECT_EQ(taskbar_.calls, std::vector<Call>{StateCall(TBPF_NORMAL)});
  taskbar_.calls.clear();
  bar.SetVisible(false);
  EXPECT_EQ(taskbar_.calls, std::vector<Call>{StateCall(TBPF_NOPROGRESS)});
  EXPECT_FALSE(bar.Visible());
}

TEST_F(TaskProgress, WithoutTheTaskbarListEveryCallIsAccepted) {
  TTaskProgressBar bar(window_, NoTaskbar);
  EXPECT_FALSE(bar.HasTaskbarList());
  // Read rather than written as a number, because the test only requires that SetPosition leaves
  // it alone. The maximum and the state are still stored.
  const int before = bar.Position();
  bar.SetMax(5);
  bar.SetPosition(3);
  EXPECT_EQ(bar.Max(), 5);
  EXPECT_EQ(bar.Position(), before) << "not stored without the interface";
  bar.SetState(tpsError);
  EXPECT_EQ(bar.State(), tpsError);
}

TEST_F(TaskProgress, NoWindowMeansNothingAtAll) {
  TTaskProgressBar bar(nullptr, Recorder);
  // The factory could supply a list, but without a window nothing is sent, and the maximum and
  // position stay 0 instead of 100 and 10.
  EXPECT_TRUE(taskbar_.calls.empty());
  EXPECT_EQ(bar.Handle(), nullptr);
  EXPECT_EQ(bar.Max(), 0);
  EXPECT_EQ(bar.Position(), 0);
}

TEST(SystemTaskbarList, IsCreatedAndUsableHere) {
  // COM must be ready on this thread before the bar is built. The inner block destroys the bar,
  // and with it any interface it holds, before CoUninitialize.
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    TTaskProgressBar bar(window);
    bar.SetMax(4);
    bar.SetPosition(2);
    // The flag counts as 1 or 0, so the expected position is 2 with the list and 0 without it, and
    // the test passes on systems of either kind.
    EXPECT_EQ(bar.Position(), 2 * bar.HasTaskbarList()); // stored only when the object exists
    ::DestroyWindow(window);
  }
  ::CoUninitialize();
}

} // namespace
} // namespace vanix
