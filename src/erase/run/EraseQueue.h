#pragma once

// The file list and the erase run's bookkeeping, kept apart from the list view
// that only shows them.
//
// Rows get a stable identity when they are added, so that a job's completion
// finds its own row even when rows above it were removed while it ran, and the
// dispatch position (NextIndex) is moved together with removals above it, so
// that no row is skipped or dispatched twice. Identities only grow and rows
// keep their order, so a row is found by a binary search.
#include <cstdint>
#include <functional>
#include <string>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace vanix {

using RowId = std::uint64_t;

// Where a row stands in the runs. A row that a run has not reached, or that a
// stop left, is taken again by the next run.
enum class RowState : std::uint8_t { Waiting, Running, Erased, Failed, Stopped };
// The row's words in the list: "OK", "Failed", or nothing.
const char *RowStateText(RowState state);

struct QueueRow {
  RowId id = 0;
  std::wstring file;     // absolute, exactly as the file is named
  std::wstring shown;    // what the list shows instead, when not the path
  std::int64_t size = 0; // in bytes when it was added
  RowState state = RowState::Waiting;
  // Why its last erase failed, in the log's words (UTF-8); empty otherwise.
  std::string reason;
  // What the Message column says instead of the state's word, when there is
  // more to say (UTF-8): "OK, but compressed", "Failed: in use by Notepad
  // (1234)", "Erased at sign-in". A new state clears it.
  std::string message;
};
// The row's Message column: its message, else the state's word.
std::string RowMessageText(const QueueRow &row);
// Whether the row failed because another program held its file.
bool FailedInUse(const QueueRow &row);

// The form of a path under which two names of the same file compare equal
// (the file system ignores letter case).
using PathKeyFunction = std::wstring (*)(const std::wstring &path);
// Upper-cases ASCII letters only: the key where no system table is at hand.
std::wstring AsciiUpperPathKey(const std::wstring &path);
// The hash of a path key under which the queue files its rows.
using KeyHashFunction = std::size_t (*)(const std::wstring &key);
std::size_t StandardKeyHash(const std::wstring &key);

class TEraseQueue {
public:
  // `keyHash`: tests give one under which keys collide.
  explicit TEraseQueue(PathKeyFunction pathKey = AsciiUpperPathKey, KeyHashFunction keyHash = StandardKeyHash)
      : pathKey_(pathKey), keyHash_(keyHash) {}

  // Appends a row unless its file is listed already; answers its identity,
  // or 0 for a file already listed.
  RowId Append(std::wstring file, std::int64_t size = 0, std::wstring shown = {});
  bool Contains(const std::wstring &file) const;
  // Room for `more` rows beyond those listed: a folder's batch is appended
  // without the rows and their index growing step by step.
  void Reserve(std::size_t more);
  void RemoveAt(int index);
  // Removes every row the predicate picks (in one pass); answers how many.
  int RemoveIf(const std::function<bool(const QueueRow &)> &remove);
  void Clear();

  int Count() const { return static_cast<int>(rows_.size()); }
  const QueueRow &At(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  RowId IdAt(int index) const { return At(index).id; }
  // The row's current index, -1 when it is gone.
  int IndexOf(RowId id) const;
  // A new state; its reason and message go.
  void SetState(int index, RowState state);
  void SetOutcome(int index, RowState state, std::string reason, std::string message);
  // Whether a row is in this state.
  bool Any(RowState state) const;
  // The form under which two names of one file compare equal.
  std::wstring PathKey(const std::wstring &path) const { return pathKey_(path); }
  void SetFile(int index, std::wstring file);
  // The Failed rows wait again, for a run after the program that held their
  // files let go; answers how many.
  int ResetFailed();

  // The run.
  struct Job {
    int index = -1;
    RowId id = 0;
  };
  enum class TickAction { Wait, Dispatch, End };

  void StartRun() {
    nextIndex_ = 0;
    stopping_ = false;
  }
  // After the running job, nothing more is dispatched: the next tick ends
  // the run and the remaining rows stay as they are.
  void Stop() { stopping_ = true; }
  bool Stopping() const { return stopping_; }
  // What one tick does: Dispatch (Busy is set and the job returned), Wait (a
  // job still runs) or End (nothing left, or stopped, and nothing running).
  // `evenWhenStopping`: the next row is already being erased (a worker took
  // it before the stop reached it), so it is the running job all the same.
  TickAction Tick(Job &job, bool evenWhenStopping = false);
  // Ends the running job; its completion handler calls this as its last step.
  void FinishJob() { busy_ = false; }

  int NextIndex() const { return nextIndex_; }
  bool Busy() const { return busy_; }
  // The sizes of the rows not dispatched yet in this run, and their count.
  std::int64_t BytesNotDispatched() const;
  int RowsNotDispatched() const { return stopping_ ? 0 : Count() - nextIndex_; }

private:
  // Whether a row's file has this path key (and its hash).
  bool Listed(const std::wstring &key, std::size_t hash) const;
  void Forget(const QueueRow &row);

  PathKeyFunction pathKey_;
  KeyHashFunction keyHash_;
  std::vector<QueueRow> rows_;
  // Each row under the hash of its path key. Only the hash is kept, not a
  // second copy of every path (a third of a row's memory): rows whose hash
  // matches are told apart by their keys, made again then.
  std::unordered_multimap<std::size_t, RowId> listed_;
  RowId lastId_ = 0;
  int nextIndex_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
};

} // namespace vanix
