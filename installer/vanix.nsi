; Installer of Vanix for 64-bit Windows.
;   makensis -DVERSION=x.y.z.w -DBINDIR=<folder with vanix.exe> -DOUTFILE=<setup.exe> vanix.nsi
; BINDIR may also hold vanixc.exe (the console program), installed beside vanix.exe.
; Pages: welcome, the folder, components, progress, finish ("Run Vanix").
; Silent install: /S, optionally /D=<folder> (last) and /PATH (vanixc.exe's
; folder on the user's PATH). Silent uninstall: /S. Exit code 3: Vanix is
; installed from its Windows Installer package, and nothing was done.
; Installing over an installed copy keeps its folder, its components and the
; user's settings (HKCU\SOFTWARE\Trelvik\Vanix is never touched).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef BINDIR
  !error "BINDIR is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "vanix-${VERSION}-setup.exe"
!endif
; A signed release signs the uninstaller before it goes into the setup:
; SIGN_COMMAND signs the file named after it in place (scripts/authenticode-sign).
!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!include WinMessages.nsh

; The display name must begin with "Trelvik Vanix": that entry is how the
; program knows it runs installed (and keeps its settings in the registry).
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvik Vanix"
; The upgrade code of the Windows Installer package (installer/vanix.wxs).
!define MSI_UPGRADE_CODE "{8D6C2F4A-3B1E-4C57-9A0D-5E7F21B4C863}"
; The event source "Vanix" of the Application log; vanix.exe holds its messages.
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Vanix"
; HKEY_CURRENT_USER as the system's functions take it (a sign-extended handle).
!define HKCU_HANDLE -2147483647

Name "Vanix"
Caption "Vanix ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Trelvik\Vanix"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The line above the buttons names the product, not the installer maker.
BrandingText "Vanix ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Vanix Setup"
VIAddVersionKey "CompanyName" "Trelvik"
VIAddVersionKey "FileDescription" "Vanix ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) Trelvik"

!define MUI_ICON "..\resources\pictures\vanix.ico"
!define MUI_UNICON "..\resources\pictures\vanix.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_WELCOMEPAGE_TEXT "Setup will install Vanix ${VERSION}, which erases files so that their contents cannot be read back.$\r$\n$\r$\nIf Vanix is running, close it before you continue.$\r$\n$\r$\nYour settings are kept when you install over an earlier version.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Vanix"
!define MUI_FINISHPAGE_RUN_FUNCTION RunVanix

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
; The uninstaller asks before it removes anything (not when silent).
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Upgrade     ; 1 when an installed copy was found
Var PathValue   ; the user's PATH as stored (variables not expanded)
Var PathType    ; 1 REG_SZ, 2 REG_EXPAND_SZ, 0 missing, -1 not to be changed

; The user's PATH (HKCU\Environment\Path) with its type. A value that would
; not fit the installer's strings, or of another type, is left alone: reading
; it would cut it, and writing it back would damage it.
!macro USER_PATH_FUNCTIONS UN
Function ${UN}ReadUserPath
  StrCpy $PathValue ""
  StrCpy $PathType 0
  ; RRF_RT_ANY | RRF_NOEXPAND: the type and the size in bytes, terminator included.
  System::Call 'advapi32::RegGetValueW(p ${HKCU_HANDLE}, w "Environment", w "Path", i 0x1000FFFF, *i .r0, p 0, *i 0 r1) i .r2'
  ${If} $2 == 2 ; ERROR_FILE_NOT_FOUND
    Return
  ${EndIf}
  StrCpy $3 0
  ${If} $2 != 0
    StrCpy $3 1
  ${ElseIf} $0 <> 1
  ${AndIf} $0 <> 2
    StrCpy $3 1
  ${EndIf}
  ${If} $3 == 1
    StrCpy $PathType -1
    DetailPrint "The PATH value cannot be read safely: it is left as it is."
    Return
  ${EndIf}
  IntOp $1 $1 / 2
  StrLen $3 $INSTDIR
  IntOp $1 $1 + $3
  IntOp $1 $1 + 2
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    StrCpy $PathType -1
    DetailPrint "The PATH value is too long to be changed safely: add $INSTDIR to it by hand."
    Return
  ${EndIf}
  ReadRegStr $PathValue HKCU "Environment" "Path"
  StrCpy $PathType $0
FunctionEnd

Function ${UN}WriteUserPath
  ${If} $PathValue == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${ElseIf} $PathType == 1
    WriteRegStr HKCU "Environment" "Path" $PathValue
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $PathValue
  ${EndIf}
  ; Programs started from now on see the new PATH.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

; Takes $INSTDIR (with or without a trailing backslash, letter case aside) out
; of the user's PATH; every other entry stays as it is, in its place.
Function ${UN}RemoveInstDirFromUserPath
  Call ${UN}ReadUserPath
  ${If} $PathType < 1
    Return
  ${EndIf}
  StrCpy $R1 $PathValue ; what is left to look at
  StrCpy $R2 ""         ; the entries kept
  StrCpy $R5 0          ; entries removed
  StrCpy $R6 1          ; no entry kept yet
  ${Do}
    StrCpy $R3 0
    ${Do}
      StrCpy $R4 $R1 1 $R3
      ${If} $R4 == ";"
      ${OrIf} $R4 == ""
        ${ExitDo}
      ${EndIf}
      IntOp $R3 $R3 + 1
    ${Loop}
    StrCpy $R7 ""
    ${If} $R3 > 0
      StrCpy $R7 $R1 $R3
    ${EndIf}
    ${If} $R7 == $INSTDIR
    ${OrIf} $R7 == "$INSTDIR\"
      IntOp $R5 $R5 + 1
    ${ElseIf} $R6 == 1
      StrCpy $R2 $R7
      StrCpy $R6 0
    ${Else}
      StrCpy $R2 "$R2;$R7"
    ${EndIf}
    ${If} $R4 == ""
      ${ExitDo}
    ${EndIf}
    IntOp $R3 $R3 + 1
    StrCpy $R1 $R1 "" $R3
  ${Loop}
  ${If} $R5 > 0
    StrCpy $PathValue $R2
    Call ${UN}WriteUserPath
    DetailPrint "Removed from the user's PATH: $INSTDIR"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro USER_PATH_FUNCTIONS ""
!insertmacro USER_PATH_FUNCTIONS "un."

; Appends $INSTDIR to the user's PATH unless it is there already.
Function AddInstDirToUserPath
  Call ReadUserPath
  ${If} $PathType < 0
    Return
  ${EndIf}
  StrCpy $R1 ";$PathValue;"
  ${If} $PathType > 0
    Push $R1
    Push ";$INSTDIR;"
    Call FindText
    Pop $R2
    Push $R1
    Push ";$INSTDIR\;"
    Call FindText
    Pop $R3
    ${If} $R2 == 1
    ${OrIf} $R3 == 1
      Return
    ${EndIf}
  ${EndIf}
  StrCpy $R4 $PathValue 1 -1
  ${If} $PathValue == ""
    StrCpy $PathValue $INSTDIR
  ${ElseIf} $R4 == ";"
    StrCpy $PathValue "$PathValue$INSTDIR"
  ${Else}
    StrCpy $PathValue "$PathValue;$INSTDIR"
  ${EndIf}
  Call WriteUserPath
  DetailPrint "Added to the user's PATH: $INSTDIR"
FunctionEnd

; Stack: haystack, needle (top). Leaves 1 when the needle is in the haystack
; (letter case aside), else 0.
Function FindText
  Exch $R9 ; needle
  Exch
  Exch $R8 ; haystack
  Push $R7
  Push $R6
  Push $R5
  StrLen $R7 $R9
  StrCpy $R6 0
  StrCpy $R5 0
  ${Do}
    StrCpy $R0 $R8 $R7 $R6
    ${If} $R0 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $R0 == $R9
      StrCpy $R5 1
      ${ExitDo}
    ${EndIf}
    IntOp $R6 $R6 + 1
  ${Loop}
  StrCpy $R9 $R5
  Pop $R5
  Pop $R6
  Pop $R7
  Pop $R8
  Exch $R9
FunctionEnd

Section "Vanix" SecProgram
  SectionIn RO
  SetRegView 64
  SetShellVarContext all
  ; A running Vanix holds its files: the new ones could not replace them.
  ; Silent, the install stops (exit code 2) rather than report a half upgrade.
  ${Do}
    FindWindow $0 "TMainDlg"
    ${If} $0 == 0
      ${ExitDo}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Vanix is running. Close it, then click Retry." /SD IDCANCEL IDRETRY +2
    Abort "Vanix is running: nothing was installed."
  ${Loop}
  SetOutPath "$INSTDIR"
  File "${BINDIR}\vanix.exe"
  File /nonfatal "${BINDIR}\vanixc.exe"
  File /nonfatal "${BINDIR}\libcrypto-3-x64.dll"
  File /nonfatal "${BINDIR}\libssl-3-x64.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Trelvik Vanix ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Trelvik"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vanix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Information, warning and error events; an event viewer reads their
  ; texts from the message table in vanix.exe.
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\vanix.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7
SectionEnd

Section "Explorer verbs" SecVerbs
  ; The program writes its verb "Delete with Vanix" (files, folders and the
  ; Recycle Bin) itself.
  ExecWait '"$INSTDIR\vanix.exe" register'
SectionEnd

Section "Start-menu entry" SecStartMenu
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\Vanix.lnk" "$INSTDIR\vanix.exe"
SectionEnd

Section /o "Console program on the PATH" SecPath
  Call AddInstDirToUserPath
SectionEnd

; Last: what an earlier install set up for a component not chosen now is
; taken away, and the choices are kept for the next upgrade.
Section "-Choices"
  SetRegView 64
  SetShellVarContext all
  ${IfNot} ${SectionIsSelected} ${SecVerbs}
    ${If} $Upgrade == 1
      ExecWait '"$INSTDIR\vanix.exe" unregister'
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "ExplorerVerbs" 0
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "ExplorerVerbs" 1
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecStartMenu}
    Delete "$SMPROGRAMS\Vanix.lnk"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "StartMenu" 0
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "StartMenu" 1
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecPath}
    Call RemoveInstDirFromUserPath
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "UserPath" 0
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "UserPath" 1
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Vanix itself and its uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVerbs} "$\"Delete with Vanix$\" in Explorer's menu of files, folders and the Recycle Bin."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecStartMenu} "Vanix in the Start menu."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "The console program vanixc.exe on your PATH, for command prompts and scripts."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; A remembered choice of an installed copy: 0 takes the section out, 1 puts it in.
!macro RESTORE_CHOICE VALUE SECTION
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "${VALUE}"
  ${IfNot} ${Errors}
    ${If} $0 == 0
      !insertmacro UnselectSection ${SECTION}
    ${Else}
      !insertmacro SelectSection ${SECTION}
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  ; An install from the Windows Installer package owns the same folder, verb
  ; and entries: this setup does not go over it (nor that package over this).
  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONSTOP "Vanix is installed from its Windows Installer package. Uninstall it first, then run this setup." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  StrCpy $Upgrade 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayName"
  ${If} $0 != ""
    StrCpy $Upgrade 1
    !insertmacro RESTORE_CHOICE "ExplorerVerbs" ${SecVerbs}
    !insertmacro RESTORE_CHOICE "StartMenu" ${SecStartMenu}
    !insertmacro RESTORE_CHOICE "UserPath" ${SecPath}
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
FunctionEnd

; The installer runs as administrator; Vanix is started through the shell so
; that it runs as the user, like any program started from the desktop.
Function RunVanix
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\vanix.exe"'
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  ExecWait '"$INSTDIR\vanix.exe" unregister'
  Call un.RemoveInstDirFromUserPath
  Delete "$SMPROGRAMS\Vanix.lnk"
  Delete "$INSTDIR\vanix.exe"
  Delete "$INSTDIR\vanixc.exe"
  Delete "$INSTDIR\libcrypto-3-x64.dll"
  Delete "$INSTDIR\libssl-3-x64.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The maker folder only when nothing else of the maker is left in it.
  RMDir "$PROGRAMFILES64\Trelvik"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The event source only while it names this copy: another installation
  ; (the MSI) that registered it since keeps it.
  ReadRegStr $0 HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile"
  ${If} $0 == "$INSTDIR\vanix.exe"
    DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
  ${EndIf}
SectionEnd
