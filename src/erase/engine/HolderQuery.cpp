#include "erase/engine/HolderQuery.h"

#include <windows.h>

#include <restartmanager.h>

namespace vanix {
namespace {

// Ends a Restart Manager session.
class RmSession {
public:
  RmSession() {
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    open_ = ::RmStartSession(&handle_, 0, key) == ERROR_SUCCESS;
  }
  ~RmSession() {
    if (open_)
      ::RmEndSession(handle_);
  }
  RmSession(const RmSession &) = delete;
  RmSession &operator=(const RmSession &) = delete;
  bool Open() const { return open_; }
  DWORD Handle() const { return handle_; }

private:
  DWORD handle_ = 0;
  bool open_ = false;
};

std::optional<std::vector<HoldingProgram>> QueryNow(const std::wstring &path) {
  RmSession session;
  if (!session.Open())
    return std::nullopt;
  LPCWSTR files[] = {path.c_str()};
  if (::RmRegisterResources(session.Handle(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  // The list can grow between the two calls: a few tries.
  std::vector<RM_PROCESS_INFO> found(8);
  for (int attempt = 0; attempt < 3; ++attempt) {
    UINT needed = 0;
    UINT count = static_cast<UINT>(found.size());
    DWORD reasons = RmRebootReasonNone;
    const DWORD result = ::RmGetList(session.Handle(), &needed, &count, found.data(), &reasons);
    if (result == ERROR_MORE_DATA) {
      found.resize(needed + 4);
      continue;
    }
    if (result != ERROR_SUCCESS)
      return std::nullopt;
    std::vector<HoldingProgram> holders;
    for (UINT i = 0; i < count; ++i) {
      HoldingProgram holder;
      holder.Name = found[i].strAppName;
      holder.ProcessId = found[i].Process.dwProcessId;
      holder.IsService = found[i].ApplicationType == RmService;
      holders.push_back(std::move(holder));
    }
    return holders;
  }
  return std::nullopt;
}

} // namespace

std::optional<std::vector<HoldingProgram>> AskRestartManager(const std::wstring &path,
                                                             std::chrono::milliseconds bound) {
  return AnswerWithin([path] { return QueryNow(path); }, bound);
}

HoldingProgramsQuery SystemHoldingProgramsQuery() {
  return [](const std::wstring &path) { return AskRestartManager(path, std::chrono::seconds(2)); };
}

} // namespace vanix
