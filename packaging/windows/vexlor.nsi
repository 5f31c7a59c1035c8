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

!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"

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

; The user's own PATH, where the folder is added so that vexlor-batch runs in a new terminal.
!define ENVIRONMENT_KEY "Environment"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vexlor" SectionProgram
  SectionIn RO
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

; Checked by default. The list is taken whole or not at all: a PATH longer than this installer
; can hold (NSIS_MAX_STRLEN) is left as it is, and said, rather than written back cut short.
Section "Add the folder to your PATH (vexlor-batch in a new terminal)" SectionPath
  ClearErrors
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    Call PathValueExists
    Pop $1
    ${If} $1 == 1
      DetailPrint "Your PATH is too long to change here; add $INSTDIR to it by hand."
      MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH is too long for the installer to change safely. Add $INSTDIR to it by hand to run vexlor-batch from a terminal." /SD IDOK
      Return
    ${EndIf}
    StrCpy $0 ""
  ${EndIf}
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  StrLen $2 $1
  ${If} $2 >= ${NSIS_MAX_STRLEN}
    DetailPrint "Your PATH is too long to change here; add $INSTDIR to it by hand."
    MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH is too long for the installer to change safely. Add $INSTDIR to it by hand to run vexlor-batch from a terminal." /SD IDOK
    Return
  ${EndIf}
  ${If} $1 != $0
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
    ; Only what the installer added is taken out again.
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

; Pushes 1 when the user's PATH value exists (though it could not be read), else 0.
Function PathValueExists
  Push $R0
  Push $R1
  StrCpy $R0 0
  ${Do}
    ClearErrors
    EnumRegValue $R1 HKCU "${ENVIRONMENT_KEY}" $R0
    ${If} ${Errors}
    ${OrIf} $R1 == ""
      StrCpy $R1 0
      ${Break}
    ${EndIf}
    ${If} $R1 == "Path"
      StrCpy $R1 1
      ${Break}
    ${EndIf}
    IntOp $R0 $R0 + 1
  ${Loop}
  Exch $R1
  Exch
  Pop $R0
FunctionEnd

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
  ; The folder leaves the user's PATH when the installer put it there; the rest stays as it is.
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ClearErrors
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    ${IfNot} ${Errors}
      ${un.WordAdd} "$0" ";" "-$INSTDIR" $1
      ${If} $1 == ""
        DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
      ${ElseIf} $1 != $0
        WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
      ${EndIf}
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}
  Delete "$SMPROGRAMS\Vexlor.lnk"
  !include "${FILES}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
