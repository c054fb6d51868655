#include "erase/run/EraseQueue.h"

#include "erase/engine/FileHolders.h"

#include <algorithm>

namespace vanix {

std::wstring AsciiUpperPathKey(const std::wstring &path) {
  std::wstring key = path;
  for (wchar_t &c : key)
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
  return key;
}

const char *RowStateText(RowState state) {
  switch (state) {
  case RowState::Erased:
    return "OK";
  case RowState::Failed:
    return "Failed";
  case RowState::Waiting:
  case RowState::Running:
  case RowState::Stopped:
    break;
  }
  return "";
}

std::size_t StandardKeyHash(const std::wstring &key) { return std::hash<std::wstring>{}(key); }

bool TEraseQueue::Listed(const std::wstring &key, std::size_t hash) const {
  const auto [first, last] = listed_.equal_range(hash);
  for (auto entry = first; entry != last; ++entry) {
    const int index = IndexOf(entry->second);
    if (index >= 0 && pathKey_(rows_[static_cast<std::size_t>(index)].file) == key)
      return true;
  }
  return false;
}

RowId TEraseQueue::Append(std::wstring file, std::int64_t size, std::wstring shown) {
  const std::wstring key = pathKey_(file);
  const std::size_t hash = keyHash_(key);
  if (Listed(key, hash))
    return 0;
  rows_.push_back(QueueRow{++lastId_, std::move(file), std::move(shown), size, RowState::Waiting, {}, {}});
  listed_.emplace(hash, lastId_);
  return lastId_;
}

bool TEraseQueue::Contains(const std::wstring &file) const {
  const std::wstring key = pathKey_(file);
  return Listed(key, keyHash_(key));
}

void TEraseQueue::Reserve(std::size_t more) {
  const std::size_t needed = rows_.size() + more;
  if (needed > rows_.capacity())
    rows_.reserve(std::max(needed, rows_.capacity() * 2)); // still grows by doubling
  listed_.reserve(needed);
}

void TEraseQueue::Forget(const QueueRow &row) {
  const auto [first, last] = listed_.equal_range(keyHash_(pathKey_(row.file)));
  for (auto entry = first; entry != last; ++entry)
    if (entry->second == row.id) {
      listed_.erase(entry);
      return;
    }
}

void TEraseQueue::RemoveAt(int index) {
  if (index < 0 || index >= Count())
    return;
  Forget(rows_[static_cast<std::size_t>(index)]);
  rows_.erase(rows_.begin() + index);
  // A row above the dispatch position has been dispatched already: the rows
  // after it move up by one, and so must the position, or the next row would
  // be skipped.
  if (index < nextIndex_)
    --nextIndex_;
}

int TEraseQueue::RemoveIf(const std::function<bool(const QueueRow &)> &remove) {
  std::size_t kept = 0;
  int removedAbove = 0; // removed rows above the dispatch position
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    if (remove(rows_[index])) {
      Forget(rows_[index]);
      if (static_cast<int>(index) < nextIndex_)
        ++removedAbove;
      continue;
    }
    if (kept != index)
      rows_[kept] = std::move(rows_[index]);
    ++kept;
  }
  const int removed = static_cast<int>(rows_.size() - kept);
  rows_.resize(kept);
  nextIndex_ -= removedAbove;
  return removed;
}

void TEraseQueue::Clear() {
  rows_.clear();
  listed_.clear();
  nextIndex_ = 0;
}

int TEraseQueue::IndexOf(RowId id) const {
  const auto found = std::lower_bound(rows_.begin(), rows_.end(), id,
                                      [](const QueueRow &row, RowId value) { return row.id < value; });
  return found == rows_.end() || found->id != id ? -1 : static_cast<int>(found - rows_.begin());
}

bool TEraseQueue::Any(RowState state) const {
  return std::any_of(rows_.begin(), rows_.end(), [state](const QueueRow &row) { return row.state == state; });
}

std::string RowMessageText(const QueueRow &row) {
  return row.message.empty() ? std::string(RowStateText(row.state)) : row.message;
}

bool FailedInUse(const QueueRow &row) { return row.state == RowState::Failed && IsInUseReason(row.reason); }

void TEraseQueue::SetState(int index, RowState state) { SetOutcome(index, state, {}, {}); }

void TEraseQueue::SetOutcome(int index, RowState state, std::string reason, std::string message) {
  QueueRow &row = rows_.at(static_cast<std::size_t>(index));
  row.state = state;
  row.reason = std::move(reason);
  row.message = std::move(message);
}

void TEraseQueue::SetFile(int index, std::wstring file) {
  QueueRow &row = rows_.at(static_cast<std::size_t>(index));
  Forget(row);
  listed_.emplace(keyHash_(pathKey_(file)), row.id);
  row.file = std::move(file);
}

int TEraseQueue::ResetFailed() {
  int reset = 0;
  for (QueueRow &row : rows_)
    if (row.state == RowState::Failed) {
      row.state = RowState::Waiting;
      row.reason.clear();
      row.message.clear();
      ++reset;
    }
  return reset;
}

TEraseQueue::TickAction TEraseQueue::Tick(Job &job, bool evenWhenStopping) {
  if (busy_)
    return TickAction::Wait;
  if ((stopping_ && !evenWhenStopping) || nextIndex_ >= Count())
    return TickAction::End;
  busy_ = true;
  job.index = nextIndex_;
  job.id = IdAt(nextIndex_);
  ++nextIndex_;
  return TickAction::Dispatch;
}

std::int64_t TEraseQueue::BytesNotDispatched() const {
  std::int64_t bytes = 0;
  if (stopping_)
    return 0;
  for (std::size_t index = static_cast<std::size_t>(std::max(nextIndex_, 0)); index < rows_.size(); ++index)
    bytes += std::max<std::int64_t>(rows_[index].size, 0);
  return bytes;
}

} // namespace vanix
