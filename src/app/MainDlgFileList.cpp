// The file list of the main window: adding files and folders, removing and
// selecting rows. The queue holds the rows; the list view is virtual and asks
// for each cell's text when it draws it, so 100,000 rows cost no more than
// the queue's memory.
#include "app/U_MainDlg.h"

#include <windowsx.h>

#include <algorithm>

#include "app/FileSizeText.h"
#include "erase/run/RunProgress.h"
#include "resource.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {} // namespace

void TMainDlg::ShowRowCount() {
  ListView_SetItemCountEx(lst_, queue_.Count(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  ::InvalidateRect(lst_, nullptr, FALSE);
}

void TMainDlg::ShowRow(int index) {
  if (!timerOn_) {
    ListView_RedrawItems(lst_, index, index);
    return;
  }
  // During a run the rows that changed are drawn with the progress, every
  // 100 ms: a redraw for each file's start and end would cost the worker
  // more than a small file's erase (the system serialises both).
  rowsToDraw_.first = std::min(rowsToDraw_.first, index);
  rowsToDraw_.second = std::max(rowsToDraw_.second, index);
}

void TMainDlg::DrawChangedRows() {
  if (rowsToDraw_.first > rowsToDraw_.second)
    return;
  const int last = std::min(rowsToDraw_.second, queue_.Count() - 1);
  if (rowsToDraw_.first <= last)
    ListView_RedrawItems(lst_, rowsToDraw_.first, last);
  rowsToDraw_ = kNoRowsToDraw;
}

void TMainDlg::ShowRowMessage(int index) {
  const std::wstring message = Utf8ToWide(RowMessageText(queue_.At(index)));
  if (message.size() > widestMessageText_.size()) {
    widestMessageText_ = message;
    SizeColumns();
  }
  ShowRow(index);
}

void TMainDlg::RowText(NMLVDISPINFOW &info) {
  if (!(info.item.mask & LVIF_TEXT) || info.item.iItem < 0 || info.item.iItem >= queue_.Count())
    return;
  const QueueRow &row = queue_.At(info.item.iItem);
  switch (info.item.iSubItem) {
  case 0:
    shownText_ = row.shown.empty() ? row.file : row.shown;
    break;
  case 1:
    // Made when drawn: only the rows in view ever need it.
    shownText_ = AnsiToWide(FormatFileSize(row.size, decimalSeparator_));
    break;
  default:
    shownText_ = Utf8ToWide(RowMessageText(row));
    break;
  }
  // The text stays valid until the list view asks for the next cell.
  info.item.pszText = shownText_.data();
}

void TMainDlg::RowsAdded(int first, int count) {
  std::int64_t measured = -1; // the size whose text was measured last
  for (int row = first; row < first + count; ++row) {
    const std::int64_t size = queue_.At(row).size;
    if (size == measured)
      continue;
    measured = size;
    const std::string text = FormatFileSize(size, decimalSeparator_);
    if (text.size() > widestSizeText_.size())
      widestSizeText_ = AnsiToWide(text);
  }
  runOffered_ = true;
  // The list view is told its row count once for the batches that arrive
  // together: each telling costs about 8 ms under Wine, whatever the rows.
  if (!operation_.BatchesWaiting())
    ShowAddedRows();
}

void TMainDlg::ShowAddedRows() {
  ShowRowCount();
  // Once per batch: measuring the columns per row would cost more than the rows.
  SizeColumns();
  ApplyMode();
}

void TMainDlg::FolderNotListed(const std::wstring &, const std::string &) {
  // Its line is in the log; the folder has no row to show it on.
}

void TMainDlg::ListingEnded() {
  SetStatusText(CountedText(queue_.Count(), "file", "files"));
  // The whole listing is in: its rows, and the folders its run removes.
  runOffered_ = runOffered_ || queue_.Count() > 0;
  ApplyMode();
}

void TMainDlg::RemoveRowsWhere(const std::function<bool(const QueueRow &)> &remove) {
  const int focused = ListView_GetNextItem(lst_, -1, LVNI_FOCUSED);
  if (operation_.RemoveRows(remove) == 0)
    return;
  // The removed rows were the selected ones, or rows the user no longer sees
  // as they were: no selection survives a removal.
  ListView_SetItemState(lst_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ShowRowCount();
  // The keyboard stays where it was, on the row that took the place.
  if (queue_.Count() > 0 && focused >= 0)
    ListView_SetItemState(lst_, std::min(focused, queue_.Count() - 1), LVIS_FOCUSED, LVIS_FOCUSED);
}

void TMainDlg::PurgeErasedRows() {
  RemoveRowsWhere([](const QueueRow &row) { return row.state == RowState::Erased; });
}

void TMainDlg::ListInterruptedErases() {
  const std::wstring dataFolder = ProgramDataFolder(exePath_);
  eraseRecord_ = std::make_unique<TEraseRecordFile>(dataFolder);
  const std::vector<InterruptedErase> found = FindInterruptedErases(dataFolder);
  if (found.empty())
    return;
  const int before = queue_.Count();
  for (const InterruptedErase &file : found) {
    const std::string reason = InterruptedEraseReason(file.path, file.where);
    WriteLog(L"Not erased : " + file.path + L" : " + Utf8ToWide(reason), LogLevel::Error);
    // A file left under its random name is shown under the name it was listed by.
    std::wstring shown;
    if (file.where != file.path)
      shown = file.path + L" (now " + WideNameOf(file.where) + L")";
    const RowId id = queue_.Append(file.where, file.size, std::move(shown));
    if (id == 0)
      continue;
    const int index = queue_.IndexOf(id);
    queue_.SetOutcome(index, RowState::Failed, reason, kInterruptedEraseReason);
    ShowRowMessage(index);
  }
  if (queue_.Count() == before)
    return;
  ShowRowCount();
  SizeColumns();
  runOffered_ = true;
  ApplyMode();
}

std::wstring TMainDlg::RowFile(int row) const { return queue_.At(row).file; }
std::string TMainDlg::RowSize(int row) const {
  return FormatFileSize(queue_.At(row).size, decimalSeparator_);
}
std::string TMainDlg::RowMessage(int row) const { return RowMessageText(queue_.At(row)); }

bool TMainDlg::RowSelected(int row) const {
  return (ListView_GetItemState(lst_, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void TMainDlg::SelectRow(int row, bool selected) {
  ListView_SetItemState(lst_, row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void TMainDlg::AddFile(const std::wstring &path) { AddFiles({path}); }

void TMainDlg::AddFiles(const std::vector<std::wstring> &paths) {
  // Rows of files erased by an earlier run go first.
  PurgeErasedRows();
  std::vector<std::pair<std::wstring, std::int64_t>> files;
  files.reserve(paths.size());
  for (const std::wstring &path : paths)
    files.emplace_back(path, SizeOfFile(path));
  // A file already listed, under any letter case, is not added again.
  operation_.AddFiles(files);
}

bool TMainDlg::AddPath(const std::wstring &path) {
  if (WideFileExists(path)) {
    AddFile(path);
    return true;
  }
  if (!WideDirectoryExists(path))
    return false;
  if (run_.Active()) {
    // Listed when the run has ended (the operation says so in the log).
    operation_.AddFolder(path);
    return true;
  }
  PurgeErasedRows();
  operation_.AddFolder(path);
  ApplyMode();
  SetStatusText("Listing " + WideToUtf8(path) + " ...");
  return true;
}

bool TMainDlg::Listing() const { return operation_.Listing(); }

void TMainDlg::FilesDropped(std::vector<std::wstring> names) {
  // Only the dropped names are looked at: a listed file that has gone since
  // is found by its run ("not found"), not by a check of every row here.
  std::vector<std::wstring> files;
  for (const std::wstring &name : names) {
    WriteLog(L"File dropped : " + name, LogLevel::Info);
    if (WideFileExists(name))
      files.push_back(name);
    else
      AddPath(name);
  }
  if (!files.empty())
    AddFiles(files);
}

void TMainDlg::Removefromlist1Click() {
  std::vector<bool> selected(static_cast<std::size_t>(queue_.Count()), false);
  bool any = false;
  for (int row = ListView_GetNextItem(lst_, -1, LVNI_SELECTED); row >= 0 && row < queue_.Count();
       row = ListView_GetNextItem(lst_, row, LVNI_SELECTED)) {
    selected[static_cast<std::size_t>(row)] = true;
    any = true;
  }
  if (!any)
    return;
  // The predicate sees the rows in order: count them to know each one's index.
  std::size_t index = 0;
  RemoveRowsWhere([&](const QueueRow &) { return selected[index++]; });
}

void TMainDlg::OnEmptyList() {
  // A folder still being listed is no longer meant either.
  if (Listing())
    SetStatusText("");
  operation_.Forget();
  queue_.Clear();
  ListView_SetItemState(lst_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ShowRowCount();
  ApplyMode();
}

void TMainDlg::SelectAll1Click() { ListView_SetItemState(lst_, -1, LVIS_SELECTED, LVIS_SELECTED); }

void TMainDlg::Selectnone1Click() { ListView_SetItemState(lst_, -1, 0, LVIS_SELECTED); }

void TMainDlg::OnTryFailedAgain() {
  if (!Commands().rowCommands)
    return; // the rows belong to the run until it ends
  if (!queue_.Any(RowState::Failed))
    return;
  // A file erased is never handed to the engine again: its row goes first.
  PurgeErasedRows();
  const int again = queue_.ResetFailed();
  ::InvalidateRect(lst_, nullptr, FALSE);
  WriteLog(L"Try failed again : " + Utf8ToWide(CountedText(again, "file", "files")), LogLevel::Info);
  SetStatusText(CountedText(again, "file", "files") + " to try again");
  runOffered_ = true;
  ApplyMode();
}

void TMainDlg::OnListFocus() {
  // A list reached with Tab shows where the keyboard is.
  if (queue_.Count() > 0 && ListView_GetNextItem(lst_, -1, LVNI_FOCUSED) < 0)
    ListView_SetItemState(lst_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
}

void TMainDlg::OnListKeyDown(WORD key) {
  if (key == VK_DELETE)
    Removefromlist1Click();
}

HMENU TMainDlg::PopupMenu() const { return popupMenu_ ? ::GetSubMenu(popupMenu_.get(), 0) : nullptr; }

void TMainDlg::PopupMenu1Popup() {
  const bool anySelected = ListView_GetSelectedCount(lst_) > 0;
  ::EnableMenuItem(PopupMenu(), IDM_REMOVE1, MF_BYCOMMAND | (anySelected ? MF_ENABLED : MF_GRAYED));
  bool anyHeld = false;
  const bool rowCommands = Commands().rowCommands;
  for (int row = 0; row < queue_.Count() && !anyHeld && rowCommands; ++row)
    anyHeld = RowSelected(row) && FailedInUse(queue_.At(row));
  ::EnableMenuItem(PopupMenu(), IDM_ERASEATSIGNIN, MF_BYCOMMAND | (anyHeld ? MF_ENABLED : MF_GRAYED));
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
