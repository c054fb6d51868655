/*
 * Shows modal message boxes chosen by small button and icon numbers. The button set picks one
 * flag, the icon kind adds a second flag and a caption, and the system's answer goes back
 * unchanged; the plain box skips that choice and drops the answer.
 */
#include "app/U_MsgDlg.h"

namespace vanix {

std::string MsgCaptionMessage = "Message";
std::string MsgCaptionWarning = "Warning";
std::string MsgCaptionError = "Error";
std::string MsgCaptionQuestion = "Question";
std::string MsgCaptionInformation = "Information";

namespace {

UINT ButtonFlags(int buttonSet) {
  switch (buttonSet) {
  case 1:
    return MB_YESNO;
  case 2:
    return MB_YESNOCANCEL;
  case 3:
    return MB_OKCANCEL;
  default:
    return MB_OK;
  }
}

} // namespace

int ShowMessageBox(HWND owner, const std::string &text, int buttonSet, int iconKind) {
  UINT flags = ButtonFlags(buttonSet);
  std::string caption;
  switch (iconKind) {
  case 0:
    caption = MsgCaptionMessage;
    break;
  case 1:
    flags |= MB_ICONWARNING;
    caption = MsgCaptionWarning;
    break;
  case 2:
    flags |= MB_ICONERROR;
    caption = MsgCaptionError;
    break;
  case 3:
    flags |= MB_ICONQUESTION;
    caption = MsgCaptionQuestion;
    break;
  case 4:
    flags |= MB_ICONINFORMATION;
    caption = MsgCaptionInformation;
    break;
  default:
    break;
  }
  // The caption pointer is never null, so an unlisted icon kind shows a blank title; a null
  // pointer would make the system put its own "Error" there.
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

int AskYesNo(HWND owner, const std::string &text) { return ShowMessageBox(owner, text, 1, 3); }

void ShowSimpleMessage(HWND owner, const std::string &title, const std::string &text) {
  ::MessageBoxA(owner, text.c_str(), title.c_str(), MB_OK);
}

} // namespace vanix
