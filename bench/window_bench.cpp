// The erase run through the real main window: a thousand 4 KiB files and one
// 256 MiB file are added to the list and erased with the Delete button, and
// the whole run (press to "Done !") is compared with the wipe engine alone on
// the same files, one after another, in the same run on the same disk. The
// difference is what the queue, the window and the log cost.
//   window_bench [folder] [large-MiB]
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "erase/U_Amnesia.h"
#include "shell/WidePath.h"
#include "shell/U_UnicodeUtils.h"
#include "support/GuiDriver.h"

namespace {

double Now() {
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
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
  const double start = Now();
  for (const std::string &path : paths) {
    vanix::TAmnesia engine;
    engine.RenameFirst = true;
    engine.EraseFile(vanix::Utf8ToWide(path), vanix::kEraseThreeTimes, true);
  }
  return Now() - start;
}

double ThroughTheWindow(const std::vector<std::string> &paths, int &failed) {
  vanix::test::BoxAnswerer boxes;
  vanix::TMainDlg dlg(::GetModuleHandleW(nullptr));
  if (!dlg.Create(SW_SHOWNORMAL))
    return -1;
  vanix::test::PumpUntil([&] { return dlg.SetUpDone(); });
  for (const std::string &path : paths)
    dlg.AddFile(vanix::AnsiToWide(path));
  // The run ends when "Done !" is shown; the box's own appearance is not
  // counted, so the time is taken by the watcher as soon as the box exists.
  std::atomic<double> doneAt{0};
  boxes.AnswerWith([&](HWND box) {
    doneAt = Now();
    vanix::test::BoxAnswerer::PressButton(box, IDOK);
  });
  const double start = Now();
  ::SendMessageW(dlg.DeleteButton(), BM_CLICK, 0, 0);
  vanix::test::PumpUntil([&] { return boxes.Count() > 0 && !dlg.TimerOn(); }, 3600 * 1000);
  failed = 0;
  for (int row = 0; row < dlg.RowCount(); ++row)
    failed += dlg.RowMessage(row) != "OK";
  ::DestroyWindow(dlg.Handle());
  vanix::test::PumpPending();
  return doneAt - start;
}

} // namespace

int main(int argc, char **argv) {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = argc > 1 ? argv[1] : temp;
  if (folder.back() != '\\')
    folder += '\\';
  const std::size_t largeMiB = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
  ::OleInitialize(nullptr);

  const auto alone = EngineAlone(MakeFiles(folder, largeMiB << 20));
  int failed = 0;
  const auto window = ThroughTheWindow(MakeFiles(folder, largeMiB << 20), failed);

  std::printf("files: 1000 x 4 KiB + 1 x %zu MiB\n", largeMiB);
  std::printf("engine alone:       %8.3f s\n", alone);
  std::printf("through the window: %8.3f s (rows not OK: %d)\n", window, failed);
  std::printf("ratio window/engine: %.2f\n", window / alone);
  ::OleUninitialize();
  return failed == 0 ? 0 : 1;
}
