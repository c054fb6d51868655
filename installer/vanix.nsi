; Installer of Vanix for 64-bit Windows.
;   makensis -DVERSION=x.y.z.w -DBINDIR=<folder with vanix.exe> -DOUTFILE=<setup.exe> vanix.nsi
; Silent install and uninstall: /S.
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

; The display name must begin with "Trelvik Vanix": that entry is how the
; program knows it runs installed (and keeps its settings in the registry).
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvik Vanix"

Name "Vanix ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Trelvik\Vanix"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Vanix Setup"
VIAddVersionKey "CompanyName" "Trelvik"
VIAddVersionKey "FileDescription" "Vanix ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) Trelvik"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vanix"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BINDIR}\vanix.exe"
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

  CreateShortcut "$SMPROGRAMS\Vanix.lnk" "$INSTDIR\vanix.exe"

  ; The program writes its Explorer verb ("Delete with Vanix", for files and folders) itself.
  ExecWait '"$INSTDIR\vanix.exe" register'
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  ExecWait '"$INSTDIR\vanix.exe" unregister'
  Delete "$SMPROGRAMS\Vanix.lnk"
  Delete "$INSTDIR\vanix.exe"
  Delete "$INSTDIR\libcrypto-3-x64.dll"
  Delete "$INSTDIR\libssl-3-x64.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The maker folder only when nothing else of the maker is left in it.
  RMDir "$PROGRAMFILES64\Trelvik"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
