#pragma once

// The erase queue's bookkeeping, kept apart from the list view that shows it.
//
// Rows get a stable identity when they are added, so that a job's completion
// finds its own row even when rows above it were removed while it ran, and the
// dispatch position (NextIndex) is moved together with removals above it, so
// that no row is skipped or dispatched twice.
#include <cstdint>
#include <vector>

namespace vanix {

using RowId = std::uint64_t;

class TEraseQueue {
public:
  // Row bookkeeping, mirroring the list's rows in order.
  RowId Append();
  void RemoveAt(int index);
  void Clear();
  int Count() const { return static_cast<int>(rows_.size()); }
  RowId IdAt(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  // The row's current index, -1 when it is gone.
  int IndexOf(RowId id) const;

  // The run.
  struct Job {
    int index = -1;
    RowId id = 0;
  };
  enum class TickAction { Wait, Dispatch, End };

  void StartRun() { nextIndex_ = 0; }
  // What one timer tick does: Dispatch (Busy is set and the job returned),
  // Wait (a job still runs) or End (nothing left and nothing running).
  TickAction Tick(Job &job);
  // Ends the running job; its completion handler calls this as its last step.
  void FinishJob() { busy_ = false; }

  int NextIndex() const { return nextIndex_; }
  bool Busy() const { return busy_; }

private:
  std::vector<RowId> rows_;
  RowId lastId_ = 0;
  int nextIndex_ = 0;
  bool busy_ = false;
};

} // namespace vanix
