// The main window against its baselines, measured in one run on the same disk:
//  1. a folder of many empty files added to the list (listed, rows made,
//     shown) against a plain FindFirstFile walk of the same folder;
//  2. the memory the process holds with those rows;
//  3. one file dropped on the window with those rows listed, against the same
//     file added without a drop, and against what a drop once cost on top:
//     a look at every listed row's file;
//  4. a thousand 4 KiB files and one large file erased with the Delete button
//     (press to "Done !") against the wipe engine alone on the same files.
// The script makes <folder>\\many with <count> empty files beforehand.
// The window is told its folders through "--folder=" arguments: the window
// reads the command line, and a bare folder there would be added to the list.
// Each figure and its baseline are taken in turn --rounds times (3 unless
// given), and the best of each is printed.
//   window_bench --folder=<folder> --large-mib=<MiB> --rows=<count> [--rounds=<n>]
// With --erase-list=<file> it only erases the files listed there through the
// window and prints "<seconds> <erased> <failed>" (for scripts/bench-erase).
#include <windows.h>
#include <ole2.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "support/GuiDriver.h"
#include "BenchClock.h"
#include "RunEngine.h"

namespace {

std::string Option(int argc, char **argv, const std::string &name, const std::string &fallback) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--" + name + "=", 0) == 0)
      return argv[i] + name.size() + 3;
  return fallback;
}

void WriteFileOfSize(const std::string &path, std::size_t size) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<char> chunk(1024 * 1024, 'v');
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(std::min(size, chunk.size()));
    DWORD written = 0;
    ::WriteFile(file, chunk.data(), part, &written, nullptr);
    size -= part;
  }
  // On the device before any timing starts: neither side pays for the
  // writing back of files it did not make.
  ::FlushFileBuffers(file);
  ::CloseHandle(file);
}

std::vector<std::string> MakeFiles(const std::string &folder, std::size_t largeBytes) {
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "small-%04d.bin", i);
    paths.push_back(folder + name);
    WriteFileOfSize(paths.back(), 4096);
  }
  paths.push_back(folder + "large.bin");
  WriteFileOfSize(paths.back(), largeBytes);
  return paths;
}

double EngineAlone(const std::vector<std::string> &paths) {
  RunEngine engine;
  const double start = Now();
  for (const std::string &path : paths)
    engine.Erase(vanix::Utf8ToWide(path));
  return Now() - start;
}

std::size_t WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

std::size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

// The plain walk a listing cannot beat: every name of the folder, nothing kept.
double WalkAlone(const std::wstring &folder, std::size_t &count) {
  const double start = Now();
  WIN32_FIND_DATAW record;
  count = 0;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &record);
  if (search != INVALID_HANDLE_VALUE) {
    do
      count += record.cFileName[0] != L'.';
    while (::FindNextFileW(search, &record));
    ::FindClose(search);
  }
  return Now() - start;
}

struct Window {
  vanix::test::BoxAnswerer boxes;
  vanix::TMainDlg dlg{::GetModuleHandleW(nullptr)};
  bool Open() {
    if (!dlg.Create(SW_SHOWNORMAL))
      return false;
    vanix::test::PumpUntil([&] { return dlg.SetUpDone(); });
    return true;
  }
  ~Window() {
    if (dlg.Handle())
      ::DestroyWindow(dlg.Handle());
    vanix::test::PumpPending();
  }
};

// When the window thread made its first box since the hook was set: the
// moment "Done !" is created, not when a watcher polling for boxes finds it
// shown (up to its 20 ms poll and the box's drawing later).
std::atomic<double> firstBoxAt{0};

LRESULT CALLBACK NoteFirstBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && firstBoxAt == 0) {
    const auto *create = reinterpret_cast<const CBT_CREATEWNDW *>(lParam);
    const ATOM dialogClass = 32770;
    if (create->lpcs->lpszClass == MAKEINTATOM(dialogClass) ||
        (!IS_INTRESOURCE(create->lpcs->lpszClass) && std::wstring(create->lpcs->lpszClass) == L"#32770"))
      firstBoxAt = Now();
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct HookTraits {
  using Handle = HHOOK;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::UnhookWindowsHookEx(handle); }
};
using Hook = vanix::UniqueWinHandle<HookTraits>;

double ThroughTheWindow(const std::vector<std::wstring> &paths, int &failed) {
  Window window;
  if (!window.Open())
    return -1;
  window.dlg.AddFiles(paths);
  // The run ends when "Done !" is made; the watcher only presses its button.
  window.boxes.AnswerWith(IDOK);
  firstBoxAt = 0;
  Hook hook(::SetWindowsHookExW(WH_CBT, NoteFirstBox, nullptr, ::GetCurrentThreadId()));
  const double start = Now();
  ::SendMessageW(window.dlg.DeleteButton(), BM_CLICK, 0, 0);
  // The program's own kind of message loop: a thread that sleeps in
  // GetMessage until its next message.
  MSG message;
  while (!(window.boxes.Count() > 0 && !window.dlg.TimerOn()) && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  const bool timed = hook && firstBoxAt > 0;
  hook.reset();
  failed = 0;
  for (int row = 0; row < window.dlg.RowCount(); ++row)
    failed += window.dlg.RowMessage(row) != "OK";
  return timed ? firstBoxAt - start : -1;
}

std::vector<std::wstring> Widened(const std::vector<std::string> &paths) {
  std::vector<std::wstring> wide;
  for (const std::string &path : paths)
    wide.push_back(vanix::AnsiToWide(path));
  return wide;
}

// The files named (UTF-8, one a line) in `listFile`, erased through the window
// alone: the figure scripts/bench-erase prints beside the engine's.
int EraseListed(const std::string &listFile) {
  std::vector<std::wstring> paths;
  FILE *list = std::fopen(listFile.c_str(), "rb");
  if (!list)
    return 2;
  char line[4096];
  while (std::fgets(line, sizeof line, list)) {
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
      path.pop_back();
    if (!path.empty())
      paths.push_back(vanix::Utf8ToWide(path));
  }
  std::fclose(list);
  int failed = 0;
  const double spent = ThroughTheWindow(paths, failed);
  std::printf("%.3f %zu %d\n", spent, paths.size() - static_cast<std::size_t>(failed), failed);
  return spent >= 0 && failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  const std::string eraseList = Option(argc, argv, "erase-list", "");
  if (!eraseList.empty()) {
    ::OleInitialize(nullptr);
    const int status = EraseListed(eraseList);
    ::OleUninitialize();
    return status;
  }
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = Option(argc, argv, "folder", temp);
  if (folder.back() != '\\')
    folder += '\\';
  const std::size_t largeMiB = std::strtoul(Option(argc, argv, "large-mib", "256").c_str(), nullptr, 10);
  const int rows = std::atoi(Option(argc, argv, "rows", "100000").c_str());
  // Each figure and its baseline measured in turn this many times, the best
  // of each kept: other work on the machine slows single runs by up to 3x.
  const int rounds = std::max(1, std::atoi(Option(argc, argv, "rounds", "3").c_str()));
  ::OleInitialize(nullptr);

  // 1 and 2: a folder of empty files, made by the script (faster outside
  // Wine); the walk goes first, so both find the folder equally cached.
  const std::wstring many = vanix::AnsiToWide(folder) + L"many";
  std::size_t walked = 0;
  double walk = WalkAlone(many, walked);
  double listing = 0;
  std::size_t rowsShown = 0, memoryBefore = 0, memoryWithRows = 0, peak = 0;
  double drop = 0, add = 0, everyRow = 0;
  int rowsFound = 0;
  {
    Window window;
    if (!window.Open())
      return 2;
    memoryBefore = WorkingSet();
    const double start = Now();
    window.dlg.AddPath(many);
    vanix::test::PumpUntil([&] { return !window.dlg.Listing(); }, 3600 * 1000);
    listing = Now() - start;
    rowsShown = static_cast<std::size_t>(window.dlg.RowCount());
    memoryWithRows = WorkingSet();
    peak = PeakWorkingSet();
    // 3: a drop into the full list, and its baselines.
    const std::wstring dropped = vanix::AnsiToWide(folder) + L"dropped.bin";
    const std::wstring added = vanix::AnsiToWide(folder) + L"added.bin";
    WriteFileOfSize(vanix::WideToAnsi(dropped), 1);
    WriteFileOfSize(vanix::WideToAnsi(added), 1);
    double at = Now();
    window.dlg.FilesDropped({dropped});
    drop = Now() - at;
    at = Now();
    window.dlg.AddFiles({added});
    add = Now() - at;
    at = Now();
    for (int row = 0; row < window.dlg.RowCount(); ++row)
      rowsFound += vanix::WideFileExists(window.dlg.RowFile(row));
    everyRow = Now() - at;
    ::DeleteFileW(dropped.c_str());
    ::DeleteFileW(added.c_str());
  }
  for (int round = 1; round < rounds; ++round) {
    std::size_t names = 0;
    walk = std::min(walk, WalkAlone(many, names));
    Window window;
    if (!window.Open())
      return 2;
    const double start = Now();
    window.dlg.AddPath(many);
    vanix::test::PumpUntil([&] { return !window.dlg.Listing(); }, 3600 * 1000);
    listing = std::min(listing, Now() - start);
  }
  std::printf("best of %d rounds each, taken in turn\n", rounds);
  std::printf("folder of %d empty files: listed into the window %.3f s (%zu rows); FindFirstFile walk alone "
              "%.3f s (%zu names)\n",
              rows, listing, rowsShown, walk, walked);
  std::printf("ratio add-folder/walk: %.2f\n", listing / walk);
  std::printf("memory: window %.1f MiB before the rows, %.1f MiB with them (%.0f bytes a row); process peak "
              "%.1f MiB (%.0f bytes a row above the window before the rows)\n",
              memoryBefore / 1048576.0, memoryWithRows / 1048576.0,
              rowsShown ? double(memoryWithRows - memoryBefore) / double(rowsShown) : 0.0, peak / 1048576.0,
              rowsShown ? double(peak - memoryBefore) / double(rowsShown) : 0.0);

  std::printf("drop of 1 file into %zu rows: %.4f s; the same add without a drop: %.4f s; ratio drop/add: "
              "%.2f\n",
              rowsShown, drop, add, add > 0 ? drop / add : 0.0);
  std::printf("a look at every listed row's file (what a drop once added): %.3f s (%d found); ratio to the "
              "drop: %.0f\n",
              everyRow, rowsFound, drop > 0 ? everyRow / drop : 0.0);

  // 4: the erase run.
  double alone = 0, window = 0;
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    const double engineTime = EngineAlone(MakeFiles(folder, largeMiB << 20));
    int failedNow = 0;
    const double windowTime = ThroughTheWindow(Widened(MakeFiles(folder, largeMiB << 20)), failedNow);
    if (windowTime < 0) {
      ++failed;
      continue;
    }
    failed += failedNow;
    alone = alone == 0 ? engineTime : std::min(alone, engineTime);
    window = window == 0 ? windowTime : std::min(window, windowTime);
  }
  std::printf("erase: 1000 x 4 KiB + 1 x %zu MiB\n", largeMiB);
  std::printf("engine alone:       %8.3f s\n", alone);
  std::printf("through the window: %8.3f s (rows not OK: %d)\n", window, failed);
  std::printf("ratio window/engine: %.2f\n", window / alone);
  ::OleUninitialize();
  return failed == 0 && rowsShown == static_cast<std::size_t>(rows) ? 0 : 1;
}
