; Installs Vexlor for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Vexlor, with a Start-menu entry and an uninstaller that removes what
; was installed. scripts/build-windows --installer builds it; it passes:
;   VERSION   the project's version
;   FILES     the folder with install-files.nsh and uninstall-files.nsh (the gathered files)
;   OUTFILE   the installer to write

!ifndef VERSION | FILES | OUTFILE
  !error "VERSION, FILES and OUTFILE are passed by scripts/build-windows"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

Name "Vexlor"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vexlor"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlor" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vexlor"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vexlor ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "Tarnwick"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlor"
; The Explorer verb the program adds when Options > Shell Integration is switched on, per user,
; and where earlier versions put it.
!define VERB_KEY "Software\Classes\SystemFileAssociations\.txt\shell\Vexlor"
!define LEGACY_VERB_KEY "txtfile\shell\Vexlor"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vexlor"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !include "${FILES}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vexlor.lnk" "$INSTDIR\vexlor.exe"
  ; Listed under the user's installed programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vexlor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexlor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The verb goes only when it starts this installation's program: another copy of Vexlor
  ; may have put it there.
  StrLen $1 '"$INSTDIR\vexlor.exe"'
  ReadRegStr $0 HKCU "${VERB_KEY}\command" ""
  StrCpy $2 $0 $1
  StrCmp $2 '"$INSTDIR\vexlor.exe"' 0 +2
    DeleteRegKey HKCU "${VERB_KEY}"
  ReadRegStr $0 HKCR "${LEGACY_VERB_KEY}\command" ""
  StrCpy $2 $0 $1
  StrCmp $2 '"$INSTDIR\vexlor.exe"' 0 +2
    DeleteRegKey HKCR "${LEGACY_VERB_KEY}"
  Delete "$SMPROGRAMS\Vexlor.lnk"
  !include "${FILES}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
