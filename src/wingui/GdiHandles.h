#pragma once

// Non-copyable owners of GDI objects, device contexts and image lists, on the
// pattern of the kernel handle owners.
#include <windows.h>
#include <commctrl.h>

#include "shell/Handles.h"

namespace vanix {

template <class Object> struct GdiObjectTraits {
  using Handle = Object;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DeleteObject(handle); }
};

// Device contexts made with CreateCompatibleDC.
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::DeleteDC(handle); }
};

struct ImageListTraits {
  using Handle = HIMAGELIST;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::ImageList_Destroy(handle); }
};

using FontHandle = UniqueWinHandle<GdiObjectTraits<HFONT>>;
using BitmapHandle = UniqueWinHandle<GdiObjectTraits<HBITMAP>>;
using BrushHandle = UniqueWinHandle<GdiObjectTraits<HBRUSH>>;
using MemoryDc = UniqueWinHandle<MemoryDcTraits>;
using ImageListHandle = UniqueWinHandle<ImageListTraits>;

// A window's device context from GetDC (the screen's for no window), given
// back with ReleaseDC.
class WindowDc {
public:
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() {
    if (dc_)
      ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc &) = delete;
  WindowDc &operator=(const WindowDc &) = delete;
  HDC get() const { return dc_; }

private:
  HWND window_;
  HDC dc_;
};

// A window's painting device context from BeginPaint, ended with EndPaint.
class PaintDc {
public:
  explicit PaintDc(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~PaintDc() { ::EndPaint(window_, &paint_); }
  PaintDc(const PaintDc &) = delete;
  PaintDc &operator=(const PaintDc &) = delete;
  HDC get() const { return dc_; }

private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects an object into a device context and the previous one back.
class SelectedObject {
public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectedObject() { ::SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject &) = delete;
  SelectedObject &operator=(const SelectedObject &) = delete;

private:
  HDC dc_;
  HGDIOBJ previous_;
};

} // namespace vanix
