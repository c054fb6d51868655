#pragma once

// What a screen reader hears of a control, through the system's standard
// accessibility interfaces (IAccessible, asked for with WM_GETOBJECT).
//
// A control whose own text says nothing (a progress bar) gets a name, a role
// and a value of its own; everything else comes from the system's standard
// object for the control. A status line is marked as a live region and
// announced when its text changes.
#include <windows.h>

#include <functional>
#include <string>

namespace vanix {

struct AccessibleText {
  std::wstring name;
  long role = 0; // ROLE_SYSTEM_...; 0 keeps the control's own
  // Asked each time a reader asks; empty: the control's own value.
  std::function<std::wstring()> value;
};

// Lasts as long as the control: the annotation goes with its window.
bool AnnotateAccessible(HWND control, AccessibleText text);

// Marks a control whose text tells what is going on, so that readers announce
// its changes politely (a live region where the system has them).
void MarkLiveRegion(HWND control);

// Tells readers that the control's text has changed.
void AnnounceTextChange(HWND control);

} // namespace vanix
