#include "erase/engine/FileHolders.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::size_t kNamedHolders = 3;
constexpr std::size_t kLongestName = 64;

bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The holder's name as UTF-8: trimmed, control characters as '?', cut after
// kLongestName units (never between the halves of a surrogate pair).
std::string CleanName(const std::wstring &name) {
  const std::size_t first = name.find_first_not_of(L" \t");
  if (first == std::wstring::npos)
    return {};
  const std::size_t last = name.find_last_not_of(L" \t");
  std::wstring clean = name.substr(first, last - first + 1);
  bool cut = false;
  if (clean.size() > kLongestName) {
    std::size_t keep = kLongestName;
    if (IsHighSurrogate(clean[keep - 1]))
      --keep;
    clean.resize(keep);
    cut = true;
  }
  for (wchar_t &c : clean)
    if (IsControl(c))
      c = L'?';
  return WideToUtf8(clean) + (cut ? "..." : "");
}

std::string HolderText(const HoldingProgram &holder) {
  std::string name = CleanName(holder.Name);
  if (name.empty())
    name = "a program";
  std::string text = holder.IsService ? "the service " + name : name;
  if (holder.ProcessId != 0)
    text += " (" + std::to_string(holder.ProcessId) + ")";
  return text;
}

} // namespace

bool IsInUseReason(std::string_view reason) { return reason.starts_with("in use by "); }

bool NamesHolders(std::string_view reason) { return IsInUseReason(reason) && reason != InUseReason({}); }

std::string InUseReason(const std::vector<HoldingProgram> &holders) {
  if (holders.empty())
    return "in use by another program";
  const std::size_t named = holders.size() > kNamedHolders ? kNamedHolders : holders.size();
  std::string reason = "in use by ";
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0)
      reason += (i + 1 == named && named == holders.size()) ? " and " : ", ";
    reason += HolderText(holders[i]);
  }
  const std::size_t others = holders.size() - named;
  if (others == 1)
    reason += " and 1 other program";
  else if (others > 1)
    reason += " and " + std::to_string(others) + " other programs";
  return reason;
}

std::optional<std::vector<HoldingProgram>>
AnswerWithin(std::function<std::optional<std::vector<HoldingProgram>>()> query,
             std::chrono::milliseconds bound) {
  struct Answer {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    std::optional<std::vector<HoldingProgram>> holders;
  };
  auto answer = std::make_shared<Answer>();
  try {
    // Detached on purpose: when the query outlasts the bound, the caller goes
    // on and the thread ends on its own; the shared answer outlives both.
    std::thread([answer, query = std::move(query)] {
      std::optional<std::vector<HoldingProgram>> holders;
      try {
        holders = query();
      } catch (...) {
        holders.reset(); // no names: the plain reason stands
      }
      const std::lock_guard<std::mutex> hold(answer->lock);
      answer->holders = std::move(holders);
      answer->done = true;
      answer->ready.notify_one();
    }).detach();
  } catch (const std::system_error &) {
    return std::nullopt;
  }
  std::unique_lock<std::mutex> hold(answer->lock);
  if (!answer->ready.wait_for(hold, bound, [&] { return answer->done; }))
    return std::nullopt;
  return std::move(answer->holders);
}

} // namespace vanix
