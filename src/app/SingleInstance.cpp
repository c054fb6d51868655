#include "app/SingleInstance.h"

#include <shellapi.h>

#include <cstdio>
#include <utility>

#include "app/HandOver.h"
#include "erase/recyclebin/RecycleBin.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"

namespace vanix {

namespace {

// Tells a hand-over apart from other WM_COPYDATA traffic.
constexpr ULONG_PTR kHandOverTag = 0x56414E58; // "VANX"
constexpr wchar_t kMarkProperty[] = L"Trelvik.Vanix.Instance";
// A start that cannot get the lock within this time goes on without it
// rather than hang behind a stuck instance.
constexpr DWORD kLockWaitMs = 60000;
constexpr UINT kSendTimeoutMs = 30000;

// Passed by pointer through EnumWindows; it borrows the identity and the bytes, which must outlive
// the enumeration.
struct FindState {
  const InstanceIdentity *identity;
  std::vector<std::uint8_t> *bytes;
  bool accepted = false;
};

bool SendHandOverBytes(HWND window, std::vector<std::uint8_t> &bytes) {
  COPYDATASTRUCT data{};
  data.dwData = kHandOverTag;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : bytes.data();
  DWORD_PTR answer = 0;
  // A hung window or a timeout counts as a refusal, just like any answer other than TRUE.
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &answer))
    return false;
  return answer == TRUE;
}

// Returning TRUE moves the enumeration on to the next window, FALSE ends it; a window that refuses
// therefore does not stop the search.
BOOL CALLBACK OfferToWindow(HWND window, LPARAM param) {
  auto &state = *reinterpret_cast<FindState *>(param);
  wchar_t className[256] = {};
  if (::GetClassNameW(window, className, 256) == 0 || state.identity->windowClass != className)
    return TRUE;
  // An unmarked window reads as 0 and never matches, since the mark is never 0.
  if (reinterpret_cast<ULONG_PTR>(::GetPropW(window, kMarkProperty)) != state.identity->mark)
    return TRUE;
  if (::IsIconic(window))
    ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
  state.accepted = SendHandOverBytes(window, *state.bytes);
  return state.accepted ? FALSE : TRUE;
}

} // namespace

InstanceIdentity InstanceIdentityFor(const std::wstring &executablePath, const std::wstring &windowClass) {
  // Folding first gives c:\a\v.exe and C:\A\V.EXE the same hash, hence one lock and one mark.
  std::wstring folded = executablePath;
  if (!folded.empty())
    ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  // FNV-1a over the UTF-16 units; never 0, which GetProp answers for no mark.
  std::uint32_t hash = 2166136261u;
  for (wchar_t unit : folded) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 16777619u;
  }
  if (hash == 0)
    hash = 1;
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\Trelvik.Vanix.Start.%08X", hash);
  return InstanceIdentity{name, windowClass, hash};
}

StartupLock &StartupLock::operator=(StartupLock &&other) noexcept {
  if (this != &other) {
    // Our own lock goes first: assigning mutex_ straight away would close the old handle while
    // held_ still needs it for the release.
    Release();
    mutex_ = std::move(other.mutex_);
    held_ = std::move(other.held_);
  }
  return *this;
}

void StartupLock::Release() {
  held_.reset();
  mutex_.reset();
}

InstanceClaim ClaimSingleInstance(const InstanceIdentity &identity,
                                  const std::vector<std::wstring> &arguments) {
  InstanceClaim claim;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, identity.lockName.c_str());
  if (mutex) {
    // An abandoned lock (its holder died) is ours all the same.
    const DWORD wait = ::WaitForSingleObject(mutex, kLockWaitMs);
    // After a timeout the handle is kept but Owned() is false, so the mutex is not released by a
    // thread that never got it.
    claim.lock = StartupLock(mutex, wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED);
  }
  // Reached with or without the lock: a running window is looked for even when the mutex could not
  // be created.
  std::vector<std::uint8_t> bytes = EncodeHandOver(arguments);
  FindState state{&identity, &bytes};
  ::EnumWindows(OfferToWindow, reinterpret_cast<LPARAM>(&state));
  // Released at once, so that the next waiting start need not wait for this process to end.
  if (state.accepted) {
    claim.handedOver = true;
    claim.lock.Release();
  }
  return claim;
}

void MarkInstanceWindow(HWND window, const InstanceIdentity &identity) {
  ::SetPropW(window, kMarkProperty, reinterpret_cast<HANDLE>(identity.mark));
}

bool SendHandOver(HWND window, const std::vector<std::wstring> &arguments) {
  std::vector<std::uint8_t> bytes = EncodeHandOver(arguments);
  return SendHandOverBytes(window, bytes);
}

std::optional<std::vector<std::wstring>> ReadHandOver(const COPYDATASTRUCT *data) {
  // The tag is checked before the payload is decoded, so other senders' data is never parsed as
  // arguments.
  if (data == nullptr || data->dwData != kHandOverTag)
    return std::nullopt;
  return DecodeHandOver(static_cast<const std::uint8_t *>(data->lpData), data->cbData);
}

std::vector<std::wstring> CommandLineArguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR *list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (list == nullptr)
    return arguments;
  const LocalMemory listOwner(list);
  for (int index = 1; index < count; ++index)
    arguments.emplace_back(list[index]);
  return arguments;
}

std::vector<std::wstring> AbsoluteCommandLineArguments() {
  std::vector<std::wstring> arguments = CommandLineArguments();
  // Changed in place, so the order and number of the arguments stay as typed.
  for (std::wstring &argument : arguments)
    if (argument == kRecycleBinParsingName)
      continue; // a name in the shell's namespace, handed over as it is
    else if (auto absolute = AbsolutePathHere(argument))
      argument = std::move(*absolute);
  return arguments;
}

} // namespace vanix
