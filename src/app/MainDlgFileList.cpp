// The file list of the main window: adding, removing and selecting rows.
#include "app/U_MainDlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include "app/FileSizeText.h"
#include "resource.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {

constexpr char kMessageOk[] = "OK";

char UserDecimalSeparator() {
  char separator[8] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1)
    return separator[0];
  return '.';
}

} // namespace

void TMainDlg::AppendRow(const std::wstring &file, const std::string &size) {
  const int index = queue_.Count();
  queue_.Append();
  rows_.push_back(Row{file, size, ""});
  const std::wstring wideSize = AnsiToWide(size);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<wchar_t *>(file.c_str());
  ListView_InsertItem(lst_, &item);
  ListView_SetItemText(lst_, index, 1, const_cast<wchar_t *>(wideSize.c_str()));
  ListView_SetItemText(lst_, index, 2, const_cast<wchar_t *>(L""));
}

void TMainDlg::DeleteRow(int index) {
  if (index < 0 || index >= queue_.Count())
    return;
  queue_.RemoveAt(index);
  rows_.erase(rows_.begin() + index);
  ListView_DeleteItem(lst_, index);
}

void TMainDlg::DeleteAllRows() {
  queue_.Clear();
  rows_.clear();
  ListView_DeleteAllItems(lst_);
}

void TMainDlg::SetRowMessage(int index, const std::string &message) {
  rows_[static_cast<std::size_t>(index)].message = message;
  const std::wstring wide = AnsiToWide(message);
  ListView_SetItemText(lst_, index, 2, const_cast<wchar_t *>(wide.c_str()));
}

void TMainDlg::SetRowFile(int index, const std::wstring &file) {
  rows_[static_cast<std::size_t>(index)].file = file;
  ListView_SetItemText(lst_, index, 0, const_cast<wchar_t *>(file.c_str()));
}

std::wstring TMainDlg::RowFile(int row) const { return rows_.at(static_cast<std::size_t>(row)).file; }
std::string TMainDlg::RowSize(int row) const { return rows_.at(static_cast<std::size_t>(row)).size; }
std::string TMainDlg::RowMessage(int row) const { return rows_.at(static_cast<std::size_t>(row)).message; }

bool TMainDlg::RowSelected(int row) const {
  return (ListView_GetItemState(lst_, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void TMainDlg::SelectRow(int row, bool selected) {
  ListView_SetItemState(lst_, row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void TMainDlg::AddFile(const std::wstring &path) {
  // Rows of files erased by an earlier run go first.
  for (int row = 0; row < RowCount();) {
    if (rows_[static_cast<std::size_t>(row)].message == kMessageOk)
      DeleteRow(row);
    else
      ++row;
  }
  // A path already listed is not added again (letter case counts).
  for (const Row &row : rows_)
    if (row.file == path)
      return;
  AppendRow(path, FormatFileSize(SizeOfFile(path), UserDecimalSeparator()));
  SizeColumns();
  ::EnableWindow(deleteBtn_, TRUE);
  EnableSelectionMenu(true);
}

void TMainDlg::FilesDropped() {
  if (DropList.empty())
    return;
  for (int row = 0; row < RowCount();) {
    if (!WideFileExists(rows_[static_cast<std::size_t>(row)].file))
      DeleteRow(row);
    else
      ++row;
  }
  const std::vector<std::wstring> names = std::move(DropList);
  DropList.clear();
  for (const std::wstring &name : names) {
    WriteLog("File dropped : " + WideToUtf8(name), 1);
    if (WideFileExists(name))
      AddFile(name);
  }
}

void TMainDlg::Removefromlist1Click() {
  for (int row = 0; row < RowCount();) {
    if (RowSelected(row))
      DeleteRow(row);
    else
      ++row;
  }
}

void TMainDlg::Emptylist1Click() { DeleteAllRows(); }

void TMainDlg::SelectAll1Click() {
  for (int row = 0; row < RowCount(); ++row)
    SelectRow(row, true);
}

void TMainDlg::Selectnone1Click() {
  for (int row = 0; row < RowCount(); ++row)
    SelectRow(row, false);
}

void TMainDlg::OnListKeyDown(WORD key) {
  if (key == VK_DELETE)
    Removefromlist1Click();
}

HMENU TMainDlg::PopupMenu() const { return popupMenu_ ? ::GetSubMenu(popupMenu_, 0) : nullptr; }

void TMainDlg::PopupMenu1Popup() {
  const bool anySelected = ListView_GetSelectedCount(lst_) > 0;
  ::EnableMenuItem(PopupMenu(), IDM_REMOVE1, MF_BYCOMMAND | (anySelected ? MF_ENABLED : MF_GRAYED));
}

void TMainDlg::OnContextMenu(HWND source, LPARAM where) {
  POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (where == -1) { // from the keyboard: at the list's corner
    point = POINT{0, 0};
    ::ClientToScreen(source, &point);
  }
  PopupMenu1Popup();
  ::TrackPopupMenu(PopupMenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, handle_, nullptr);
}

} // namespace vanix
