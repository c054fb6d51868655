#include "erase/run/FolderListing.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {

// The first slice fills the list at once; each further slice of a root may
// be four times as large, up to the largest, because a slice costs the window
// a fixed price whatever its size (a virtual list view told its new row
// count: about 8 ms under Wine): 100,000 files come in 4 slices, not 25.
constexpr std::size_t kFirstBatchFiles = 4096;
constexpr std::size_t kLargestBatchFiles = 65536;
constexpr auto kBatchInterval = std::chrono::milliseconds(100);

struct Entry {
  std::wstring name;
  std::int64_t size = 0;
  bool folder = false; // a real folder (not a link to one)
};

bool NameBefore(const Entry &a, const Entry &b) {
  const int order = ::CompareStringOrdinal(a.name.c_str(), static_cast<int>(a.name.size()), b.name.c_str(),
                                           static_cast<int>(b.name.size()), TRUE);
  if (order != CSTR_EQUAL)
    return order == CSTR_LESS_THAN;
  return a.name < b.name; // names that differ in letter case only
}

std::string ErrorText(DWORD code) {
  switch (code) {
  case ERROR_ACCESS_DENIED:
    return "access denied";
  case ERROR_PATH_NOT_FOUND:
  case ERROR_FILE_NOT_FOUND:
    return "not found";
  default:
    return "error " + std::to_string(code);
  }
}

// The entries of one folder, sorted; false (with the system's error) when it
// cannot be read.
bool ReadFolder(const std::wstring &folder, std::vector<Entry> &entries, DWORD &error) {
  entries.clear();
  WIN32_FIND_DATAW record;
  const std::wstring pattern = ExtendedLengthPath(WideChildPath(folder, L"*"));
  const FindHandle search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &record, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search) {
    error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND; // an empty folder of a drive root
  }
  do {
    const std::wstring name = record.cFileName;
    if (name == L"." || name == L"..")
      continue;
    const bool link = (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folderEntry = (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
    const std::int64_t size =
        folderEntry ? 0
                    : static_cast<std::int64_t>((static_cast<std::uint64_t>(record.nFileSizeHigh) << 32) |
                                                record.nFileSizeLow);
    entries.push_back(Entry{name, size, folderEntry});
  } while (::FindNextFileW(search.get(), &record));
  error = ::GetLastError();
  std::sort(entries.begin(), entries.end(), NameBefore);
  return error == ERROR_NO_MORE_FILES;
}

} // namespace

TFolderLister::TFolderLister(WorkerNotify notify) : worker_(lock_, std::move(notify)) {}

void TFolderLister::List(std::wstring root) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    roots_.push_back(std::move(root));
  }
  if (!worker_.Started() && !worker_.Start([this](std::stop_token stop) { Loop(stop); })) {
    // No thread for the listing: the root ends at once with the reason, so
    // that its owner does not wait for it.
    ListingBatch last;
    {
      std::lock_guard<std::mutex> guard(lock_);
      last.root = std::move(roots_.back());
      roots_.pop_back();
    }
    last.unreadable.push_back(WideToUtf8(last.root) + " : no thread could be started for the listing");
    Deliver(last, true);
    return;
  }
  worker_.Wake();
}

std::optional<ListingBatch> TFolderLister::TakeBatch(bool &more) {
  std::lock_guard<std::mutex> guard(lock_);
  more = ready_.size() > 1;
  if (ready_.empty())
    return std::nullopt;
  ListingBatch batch = std::move(ready_.front());
  ready_.erase(ready_.begin());
  return batch;
}

void TFolderLister::Loop(std::stop_token stop) {
  for (;;) {
    std::wstring root;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // A stop drops the roots not listed yet.
      if (!worker_.WaitUntil(guard, stop, [this] { return !roots_.empty(); }) || stop.stop_requested())
        return;
      root = std::move(roots_.front());
      roots_.pop_front();
    }
    try {
      ListRoot(root, stop);
    } catch (...) {
      // Out of memory: what was listed has been delivered; the root ends here.
      ListingBatch last;
      last.root = root;
      last.unreadable.push_back(WideToUtf8(root) + " : the listing could not go on");
      Deliver(last, true);
    }
  }
}

void TFolderLister::Deliver(ListingBatch &batch, bool complete) {
  batch.complete = complete;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const bool wasEmpty = ready_.empty();
    ready_.push_back(std::move(batch));
    batch = ListingBatch{};
    if (!wasEmpty)
      return; // a notice is on its way already
  }
  worker_.Notify();
}

void TFolderLister::ListRoot(const std::wstring &root, const std::stop_token &stop) {
  ListingBatch batch;
  batch.root = root;
  const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(root).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A folder given as a link (or junction) is one row of its own and is
    // never entered: its erase refuses it ("is a link"), and as it is no
    // listed folder, neither it nor its target is removed after the run.
    batch.files.push_back(ListedFile{root, 0});
    Deliver(batch, true);
    return;
  }
  auto lastDelivery = std::chrono::steady_clock::now();
  std::size_t batchFiles = kFirstBatchFiles;
  auto deliverSlice = [&](std::chrono::steady_clock::time_point now) {
    Deliver(batch, false);
    batch.root = root;
    lastDelivery = now;
    batchFiles = std::min(batchFiles * 4, kLargestBatchFiles);
  };
  // Depth first, in order: a stack of folders still to read, the next on top.
  std::vector<std::wstring> pending{root};
  std::vector<Entry> entries;
  while (!pending.empty()) {
    if (stop.stop_requested())
      return;
    const std::wstring folder = std::move(pending.back());
    pending.pop_back();
    batch.folders.push_back(folder);
    DWORD error = 0;
    if (!ReadFolder(folder, entries, error)) {
      batch.unreadable.push_back(WideToUtf8(folder) + " : " + ErrorText(error));
      continue;
    }
    std::vector<std::wstring> subfolders;
    for (Entry &entry : entries) {
      if (entry.folder) {
        subfolders.push_back(WideChildPath(folder, entry.name));
        continue;
      }
      batch.files.push_back(ListedFile{WideChildPath(folder, entry.name), entry.size});
      if (batch.files.size() >= batchFiles) // a large folder comes in slices
        deliverSlice(std::chrono::steady_clock::now());
    }
    pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    const auto now = std::chrono::steady_clock::now();
    if (batch.files.size() >= batchFiles || now - lastDelivery >= kBatchInterval)
      deliverSlice(now);
  }
  Deliver(batch, true);
}

} // namespace vanix
