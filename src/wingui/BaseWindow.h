#pragma once

// The window procedure every window class of the program shares. The object
// travels as the creation parameter, is kept in GWLP_USERDATA from
// WM_NCCREATE to WM_NCDESTROY, and gets each message in
//   LRESULT Derived::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
// (which may be private: Derived then befriends its BaseWindow). No exception
// crosses the window procedure.
#include <windows.h>

namespace vanix {

// What a window does with the messages its object leaves alone: an ordinary
// window's, or that of a window registered with dialog extra bytes (the
// dialog manager's tabbing and default button).
struct PlainWindowDefaults {
  static LRESULT Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
};
struct DialogWindowDefaults {
  static LRESULT Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefDlgProcW(window, message, wParam, lParam);
  }
};

template <class Derived, class Defaults = PlainWindowDefaults> class BaseWindow {
public:
  BaseWindow(const BaseWindow &) = delete;
  BaseWindow &operator=(const BaseWindow &) = delete;

  // The window, from WM_NCCREATE until WM_NCDESTROY; null otherwise.
  HWND Handle() const { return handle_; }

  // The procedure to register with the window class.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Derived *self = nullptr;
    if (message == WM_NCCREATE) {
      self = static_cast<Derived *>(reinterpret_cast<const CREATESTRUCTW *>(lParam)->lpCreateParams);
      if (self) {
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      }
    } else {
      self = reinterpret_cast<Derived *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
      return Defaults::Answer(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
      result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
      // The message's work simply ends here; each window's own handlers have
      // already caught what they can answer.
      result = 0;
    }
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->handle_ = nullptr;
    }
    return result;
  }

protected:
  BaseWindow() = default;
  ~BaseWindow() = default;

  // Creates a window of a class registered with WindowProc, for this object.
  HWND CreateFor(DWORD exStyle, const wchar_t *className, const wchar_t *title, DWORD style, int x, int y,
                 int width, int height, HWND parent, HMENU menu, HINSTANCE instance) {
    return ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance,
                             static_cast<Derived *>(this));
  }

  // The answer for a message HandleMessage leaves alone.
  LRESULT DefaultAnswer(UINT message, WPARAM wParam, LPARAM lParam) const {
    return Defaults::Answer(handle_, message, wParam, lParam);
  }

  HWND handle_ = nullptr;
};

} // namespace vanix
