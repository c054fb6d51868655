#pragma once

// The main window's class name: later starts of the window find the running
// one by it, and the console program looks for it before it writes the
// activity log the window owns.
namespace vanix {

inline constexpr wchar_t kMainWindowClass[] = L"TMainDlg";

} // namespace vanix
