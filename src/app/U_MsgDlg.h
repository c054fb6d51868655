#pragma once

// The program's message boxes: the system's modal box, on narrow text.
#include <windows.h>

#include <string>

namespace vanix {

// Caption words, by icon kind 0..4 (module texts, may be replaced).
extern std::string MsgCaptionMessage;     // 0: no icon
extern std::string MsgCaptionWarning;     // 1
extern std::string MsgCaptionError;       // 2
extern std::string MsgCaptionQuestion;    // 3
extern std::string MsgCaptionInformation; // 4

// Button sets: 0 OK, 1 Yes/No, 2 Yes/No/Cancel, 3 OK/Cancel, other OK.
// Icon kinds: 0 none, 1 warning, 2 error, 3 question, 4 information, other
// none with an empty caption. Answers the system's result code (IDOK 1,
// IDCANCEL 2, IDYES 6, IDNO 7).
int ShowMessageBox(HWND owner, const std::string &text, int buttonSet, int iconKind);

// Yes and No, question icon, caption "Question".
int AskYesNo(HWND owner, const std::string &text);

// The plain box: the application title as caption, the text, one OK button,
// no icon.
void ShowSimpleMessage(HWND owner, const std::string &title, const std::string &text);

} // namespace vanix
