#pragma once

// Lists the files inside folders, recursively, on a thread of its own, so that
// the window stays responsive while a folder of 100,000 files is read. The
// results come in batches: the owner is told by its notify and takes them
// with TakeBatch.
//
// Order: within each folder its files by name (ignoring letter case), then its
// subfolders by name, each listed the same way; so a folder always gives the
// same rows in the same order. Links and junctions are never followed: they
// are listed like files, and the erase refuses them ("is a link"); a root
// that is itself a link is that one row.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "util/WorkerThread.h"

namespace vanix {

struct ListedFile {
  std::wstring path;
  std::int64_t size = 0;
};

struct ListingBatch {
  std::wstring root;                   // the folder that was added
  std::vector<ListedFile> files;       // in listing order
  std::vector<std::wstring> folders;   // the root and its real subfolders met in this batch
  std::vector<std::string> unreadable; // "path : reason" (UTF-8) for folders that could not be read
  bool complete = false;               // the last batch of this root
};

class TFolderLister {
public:
  // `notify` is called whenever batches are waiting.
  explicit TFolderLister(WorkerNotify notify);
  // Stops listing (what is not yet listed is dropped) and ends the thread.
  ~TFolderLister() = default;
  TFolderLister(const TFolderLister &) = delete;
  TFolderLister &operator=(const TFolderLister &) = delete;

  // Queues an absolute folder path for listing.
  void List(std::wstring root);
  // The oldest batch listed so far, if any; `more` tells whether others wait
  // (the window takes one per message, so that input is handled between).
  std::optional<ListingBatch> TakeBatch(bool &more);

private:
  void Loop(std::stop_token stop);
  void ListRoot(const std::wstring &root, const std::stop_token &stop);
  void Deliver(ListingBatch &batch, bool complete);

  std::mutex lock_;
  std::deque<std::wstring> roots_;
  std::vector<ListingBatch> ready_;
  WorkerThread worker_; // last: stopped and joined before the rest goes
};

} // namespace vanix
