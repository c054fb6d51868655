// Takes the README's screenshots of the main window: a few files listed, and
// an erase run in progress. Each picture is copied from the screen into a
// 24-bit BMP file; scripts/screenshots turns them into PNG files in docs/.
//   window_shots <output folder>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "shell/U_UnicodeUtils.h"
#include "support/GuiDriver.h"

namespace {

void WriteFileOfSize(const std::string &path, std::size_t size) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<char> chunk(1024 * 1024, 'v');
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(size < chunk.size() ? size : chunk.size());
    DWORD written = 0;
    ::WriteFile(file, chunk.data(), part, &written, nullptr);
    size -= part;
  }
  ::CloseHandle(file);
}

bool SaveWindowPicture(HWND window, const std::string &path) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void *bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + stride * static_cast<DWORD>(height);
  bool ok = false;
  if (FILE *out = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&header, sizeof header, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         std::fwrite(bits, stride * static_cast<DWORD>(height), 1, out) == 1;
    std::fclose(out);
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

void Settle() {
  vanix::test::PumpPending();
  ::Sleep(300);
  vanix::test::PumpPending();
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_shots <output folder>\n");
    return 2;
  }
  std::string out = argv[1];
  if (out.back() != '\\')
    out += '\\';
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "Quarterly report\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    const char *name;
    std::size_t size;
  } files[] = {
      {"draft-notes.txt", 1536},        {"customer-list.csv", 48 * 1024},
      {"meeting-recording.mp4", 400u << 20}, {"budget-2026.xlsx", 230 * 1024},
      {"signed-contract.pdf", 2411724},
  };
  std::vector<std::string> paths;
  for (const auto &file : files) {
    paths.push_back(folder + file.name);
    WriteFileOfSize(paths.back(), file.size);
  }

  ::OleInitialize(nullptr);
  vanix::test::BoxAnswerer boxes;
  vanix::TMainDlg dlg(::GetModuleHandleW(nullptr));
  if (!dlg.Create(SW_SHOWNORMAL))
    return 1;
  vanix::test::PumpUntil([&] { return dlg.SetUpDone(); });
  ::SetWindowPos(dlg.Handle(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  for (const std::string &path : paths)
    dlg.AddFile(vanix::AnsiToWide(path));
  dlg.SelectRow(1, true);
  Settle();
  bool ok = SaveWindowPicture(dlg.Handle(), out + "main-window.bmp");
  dlg.SelectRow(1, false);

  // The large third file keeps its job running while the picture is taken.
  ::SendMessageW(dlg.DeleteButton(), BM_CLICK, 0, 0);
  vanix::test::PumpUntil([&] { return dlg.RowMessage(1) == "OK" && dlg.Busy(); });
  Settle();
  ok = SaveWindowPicture(dlg.Handle(), out + "erase-run.bmp") && ok;
  vanix::test::PumpUntil([&] { return boxes.Count() > 0 && !dlg.TimerOn(); }, 600000);
  ::DestroyWindow(dlg.Handle());
  vanix::test::PumpPending();
  ::OleUninitialize();
  return ok ? 0 : 1;
}
