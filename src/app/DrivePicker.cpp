/*
 * Runs the modal dialog that lists the local drives and returns a copy of the one picked. The
 * state lives on the caller's stack; its address goes in through the dialog's creation parameter
 * and is kept in the dialog's user slot, where the command handling finds the drive list and
 * leaves the chosen index.
 */
#include "app/DrivePicker.h"

#include <exception>

#include "resource.h"

namespace vanix {
namespace {

// Where the free space starts on each line, in dialog units.
constexpr int kSpaceColumn = 24;

struct PickerState {
  const std::vector<LocalDrive> *drives = nullptr;
  int chosen = -1;
};

// Rows must stay in the order of the vector, because the selected row number is later used as an
// index into it; a sorting list box would make it name another drive.
void FillDriveList(HWND list, const std::vector<LocalDrive> &drives) {
  int tabStop = kSpaceColumn;
  ::SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  for (const LocalDrive &drive : drives)
    ::SendMessageW(
        list, LB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(DriveChoiceText(drive.Drive, drive.FreeBytes, drive.TotalBytes).c_str()));
  ::SendMessageW(list, LB_SETCURSEL, 0, 0);
}

void Choose(HWND dialog, PickerState &state) {
  const auto chosen = static_cast<int>(::SendDlgItemMessageW(dialog, IDC_DRIVE_LIST, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives LB_ERR (-1) when no row is selected, as with an empty list; the dialog then
  // stays open.
  if (chosen < 0 || chosen >= static_cast<int>(state.drives->size()))
    return;
  state.chosen = chosen;
  ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *state = reinterpret_cast<PickerState *>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
  case WM_INITDIALOG:
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // An exception must not pass from this callback into the system code that called it.
    try {
      FillDriveList(::GetDlgItem(dialog, IDC_DRIVE_LIST), *reinterpret_cast<PickerState *>(lParam)->drives);
    } catch (const std::exception &) {
      ::EndDialog(dialog, IDCANCEL); // no memory for a line of the list
    }
    return TRUE; // the list has the focus: arrows choose at once
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case IDOK:
      Choose(dialog, *state);
      return TRUE;
    case IDCANCEL:
      ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_DRIVE_LIST:
      if (HIWORD(wParam) == LBN_DBLCLK)
        Choose(dialog, *state);
      return TRUE;
    default:
      break;
    }
    break;
  default:
    break;
  }
  return FALSE;
}

} // namespace

std::optional<LocalDrive> ChooseDriveToWipe(HINSTANCE instance, HWND owner,
                                            const std::vector<LocalDrive> &drives) {
  PickerState state;
  state.drives = &drives;
  // A dialog that could not be created returns 0 or -1, so it counts as cancelled too.
  if (::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_WIPEFREESPACE), owner, PickerProc,
                        reinterpret_cast<LPARAM>(&state)) != IDOK ||
      state.chosen < 0)
    return std::nullopt;
  return drives[static_cast<std::size_t>(state.chosen)];
}

} // namespace vanix
