// Identifiers shared by the resource script and the program.
#pragma once

#define IDI_VANIX 1
#define IDR_MAINMENU 100
#define IDR_POPUPMENU 101
#define IDR_ACCELERATORS 102
#define IDI_DELETE 110
#define IDI_CLEANDISK 111

// Main menu (MainMenu1)
#define IDM_ADDFILES 40001
#define IDM_CLOSE 40002
#define IDM_ADDFOLDER 40003
#define IDM_ERASERECYCLEBIN 40004
#define IDM_WIPEFREESPACE 40005
#define IDM_REMOVEFROMLIST 40010
#define IDM_EMPTYLIST 40011
#define IDM_SELECTALL 40012
#define IDM_SELECTNONE 40013
#define IDM_TRYFAILEDAGAIN 40014
#define IDM_ERASEATSIGNIN 40015
#define IDM_OPENLOGFILE 40020
#define IDM_CLEANLOGFILE 40021
#define IDM_CHECKFORUPDATE 40022
#define IDM_CHANGELOG 40023
#define IDM_BUGREPORT 40024
#define IDM_ABOUT 40025
// Popup menu of the list (PopupMenu1)
#define IDM_REMOVE1 40030
// Delete (Stop) from the keyboard: runs only while the button is enabled
#define IDM_DELETE 40031

// Controls of the main window
#define IDC_TOP_PNL 1000
#define IDC_LABEL2 1001
#define IDC_LABEL1 1002
#define IDC_IMAGE1 1003
#define IDC_DRIVERS_BTN 1004
#define IDC_LST 1005
#define IDC_DELETE_BTN 1006
#define IDC_PB 1007
#define IDC_STATUS 1008

// The drive list of Wipe free space
#define IDD_WIPEFREESPACE 120
#define IDC_DRIVE_LIST 1100
