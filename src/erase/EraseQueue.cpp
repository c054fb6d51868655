#include "erase/EraseQueue.h"

#include <algorithm>

namespace vanix {

RowId TEraseQueue::Append() {
  rows_.push_back(++lastId_);
  return lastId_;
}

void TEraseQueue::RemoveAt(int index) {
  if (index < 0 || index >= Count())
    return;
  rows_.erase(rows_.begin() + index);
  // A row above the dispatch position has been dispatched already: the rows
  // after it move up by one, and so must the position, or the next row would
  // be skipped.
  if (index < nextIndex_)
    --nextIndex_;
}

void TEraseQueue::Clear() {
  rows_.clear();
  nextIndex_ = 0;
}

int TEraseQueue::IndexOf(RowId id) const {
  const auto found = std::find(rows_.begin(), rows_.end(), id);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

TEraseQueue::TickAction TEraseQueue::Tick(Job &job) {
  if (busy_)
    return TickAction::Wait;
  if (nextIndex_ >= Count())
    return TickAction::End;
  busy_ = true;
  job.index = nextIndex_;
  job.id = IdAt(nextIndex_);
  ++nextIndex_;
  return TickAction::Dispatch;
}

} // namespace vanix
