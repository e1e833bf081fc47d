; The Windows installer: a 64-bit installer of the program, its README, its
; licence and its manual into Program Files, registered with Windows for
; uninstalling, and, if chosen ("Add to PATH", or /PATH on the command line),
; with its folder added to the system's PATH (and removed again with it).
; makensis -DVERSION=<version> -DSTAGE=<folder of the files> -DOUTFILE=<installer> kelmora.nsi
; The build runs it (packaging/windows/CMakeLists.txt).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "WordFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelmora"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "Kelmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelmora"
RequestExecutionLevel admin

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Tells running programs (a new Command Prompt, say) that PATH changed.
!macro environmentChanged
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
!macroend

Section "Kelmora" main
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelmora.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\manual.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Kelmora developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; NSIS holds strings of at most NSIS_MAX_STRLEN characters (1024 with
; Debian's makensis): a PATH it cannot read whole (the read fails), or could
; not write back whole with the folder added, is left exactly as it is, and
; the user is told to add the folder by hand.
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 2  ; for the folder and the PATH before it, with a ";" between
!define /math PATH_READ ${NSIS_MAX_STRLEN} - 1  ; a value read as long as this may have been cut
!macro pathTooLong
  DetailPrint "PATH is too long for this installer to change safely; add $INSTDIR to it by hand."
  MessageBox MB_OK|MB_ICONEXCLAMATION "The system's PATH is too long for this installer to change safely. Add $INSTDIR to it by hand." /SD IDOK
!macroend

Section /o "Add to PATH" path
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $2 "$0"
  StrLen $3 "$INSTDIR"
  IntOp $2 $2 + $3
  ${If} ${Errors}
  ${OrIf} $2 >= ${PATH_ROOM}
    !insertmacro pathTooLong
  ${Else}
    ${WordAdd} "$0" ";" "+$INSTDIR" $1
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    !insertmacro environmentChanged
  ${EndIf}
SectionEnd

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${path} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ; A PATH grown since beyond what NSIS reads whole is left as it is.
    ClearErrors
    ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $3 "$1"
    ${If} ${Errors}
    ${OrIf} $3 >= ${PATH_READ}
      DetailPrint "PATH is too long for this uninstaller to change safely; take $INSTDIR out of it by hand."
      MessageBox MB_OK|MB_ICONEXCLAMATION "The system's PATH is too long for this uninstaller to change safely. Take $INSTDIR out of it by hand." /SD IDOK
    ${Else}
      ${un.WordAdd} "$1" ";" "-$INSTDIR" $2
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$2"
      !insertmacro environmentChanged
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\kelmora.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\manual.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
