; The Windows installer: a 64-bit installer of the program, its README, its
; licence and its manual into Program Files, registered with Windows for
; uninstalling; by default with its folder added to the system's PATH (unless
; it is there already; a PATH made of just the folder where there is none; a
; PATH written back keeps its type) and a Start-menu entry that opens Kelmora's
; dialogue in a console window. What it did, it says on its page and in
; install.log in the folder, where a script can read it.
;
; On the command line: /S silently; /NOPATH and /NOSHORTCUT leave those out
; (/PATH, the default, is still understood), and take away what an earlier
; install added of them. Exit status 0 when all is done; 3 when Kelmora is
; installed but its folder could not be added to PATH (install.log says why);
; 2 for an option it has not (nothing done).
;
; The uninstaller removes nothing while Kelmora runs: it asks to close it, or,
; silently, exits with status 2 (install.log says why). It takes the folder out
; of PATH only if the installer put it there; when it cannot (PATH too long to
; change, or not written), it removes the rest, leaves install.log in the
; folder saying why, and exits with status 3.
;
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
!define SHORTCUT_FILE "$SMPROGRAMS\Kelmora.lnk"

Name "Kelmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelmora"
RequestExecutionLevel admin

!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A line of what was done: on the page, and in install.log.
Var log
!macro say text
  DetailPrint "${text}"
  FileWrite $log "${text}$\r$\n"
!macroend

; Tells running programs (a new Command Prompt, say) that PATH changed.
!macro environmentChanged
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
!macroend

Section "Kelmora" main
  SectionIn RO
  SetOutPath "$INSTDIR"
  FileOpen $log "$INSTDIR\install.log" w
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
  !insertmacro say "Installed Kelmora ${VERSION} in $INSTDIR."
SectionEnd

; NSIS holds strings of at most NSIS_MAX_STRLEN characters (1024 with
; Debian's makensis): a PATH it cannot read whole (the read fails), or could
; not write back whole with the folder added, is left exactly as it is, the
; user is told to add the folder by hand, and the installer's status is 3.
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 2  ; for the folder and the PATH before it, with a ";" between
!define /math PATH_READ ${NSIS_MAX_STRLEN} - 1  ; a value read as long as this may have been cut
!define HKLM_HANDLE -2147483646                 ; HKEY_LOCAL_MACHINE, 0x80000002 widened as Windows widens it
!define KEY_READ_64 0x20119                     ; KEY_READ | KEY_WOW64_64KEY

; The system's PATH, as it is in the registry:
;   $pathState  "none" (there is no PATH), "read" (read whole into $pathValue),
;               "long" (longer than NSIS's strings) or "error" (not readable,
;               or not a string)
;   $pathType   its type: 1 (REG_SZ) or 2 (REG_EXPAND_SZ), which a PATH
;               written back keeps
;   $pathHas    1 when the folder is one of its entries, however long it is:
;               spelt as $INSTDIR, with or without a "\" after it, or (in a
;               REG_EXPAND_SZ) through %ProgramFiles% or %ProgramW6432%;
;               letters of either case. Else 0.
; ReadRegStr fails alike for a value that is not there and one too long for
; it: the registry's own calls tell them apart, and give the type and the
; whole value, searched for the folder between ";" and ";".
Var pathState
Var pathValue
Var pathType
Var pathHas
; Why the folder is not added to PATH, or not taken out of it; or "".
Var pathLeft

; $pathHas set when ";${entry};" or ";${entry}\;" is in the buffer at $5
; ($3 overwritten).
!macro pathHolds entry
  System::Call 'shlwapi::StrStrIW(p r5, w ";${entry};") p .r3'
  ${IfThen} $3 != 0 ${|} StrCpy $pathHas 1 ${|}
  System::Call 'shlwapi::StrStrIW(p r5, w ";${entry}\;") p .r3'
  ${IfThen} $3 != 0 ${|} StrCpy $pathHas 1 ${|}
!macroend

; Writes PATH with the type it had; the error flag set if that failed.
!macro writePath value
  ClearErrors
  ${If} $pathType == 1
    WriteRegStr HKLM "${ENVIRONMENT_KEY}" "Path" "${value}"
  ${Else}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "${value}"
  ${EndIf}
!macroend

Var pathNew
Var pathRemoved

!macro pathFunctions un
  Function ${un}pathQuery
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $pathState "error"
    StrCpy $pathValue ""
    StrCpy $pathType 2
    StrCpy $pathHas 0
    System::Call 'advapi32::RegOpenKeyExW(p ${HKLM_HANDLE}, w "${ENVIRONMENT_KEY}", i 0, i ${KEY_READ_64}, *p .r0) i .r1'
    ${If} $1 == 0
      System::Call 'advapi32::RegQueryValueExW(p r0, w "Path", p 0, *i .r2, p 0, *i .r3) i .r1'
      ${If} $1 != 0
        StrCpy $2 0
      ${EndIf}
      ${If} $2 == 1
      ${OrIf} $2 == 2
        ; The value, zeroed beyond its end, then ";" value ";".
        IntOp $4 $3 + 8
        System::Alloc $4
        Pop $4
        System::Call 'advapi32::RegQueryValueExW(p r0, w "Path", p 0, p 0, p r4, *i r3) i .r1'
        IntOp $5 $3 + 16
        System::Alloc $5
        Pop $5
        System::Call 'kernel32::lstrcpyW(p r5, w ";")'
        System::Call 'kernel32::lstrcatW(p r5, p r4)'
        System::Call 'kernel32::lstrcatW(p r5, w ";")'
        System::Free $4
        !insertmacro pathHolds "$INSTDIR"
        ${If} $2 == 2
          StrLen $4 "$PROGRAMFILES64"
          StrCpy $6 "$INSTDIR" $4
          ${If} $6 == "$PROGRAMFILES64"
            StrCpy $6 "$INSTDIR" "" $4
            !insertmacro pathHolds "%ProgramFiles%$6"
            !insertmacro pathHolds "%ProgramW6432%$6"
          ${EndIf}
        ${EndIf}
        System::Free $5
      ${EndIf}
      System::Call 'advapi32::RegCloseKey(p r0)'
      ${If} $1 == 2  ; ERROR_FILE_NOT_FOUND
        StrCpy $pathState "none"
      ${ElseIf} $1 == 0
        ${If} $2 == 1
        ${OrIf} $2 == 2
          StrCpy $pathType $2
          ClearErrors
          ReadRegStr $pathValue HKLM "${ENVIRONMENT_KEY}" "Path"
          StrLen $3 "$pathValue"
          ${If} ${Errors}
          ${OrIf} $3 >= ${PATH_READ}
            StrCpy $pathState "long"
            StrCpy $pathValue ""
          ${Else}
            StrCpy $pathState "read"
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd

  ; Into $pathNew: $pathValue without its entries that are $INSTDIR (letters
  ; of either case), every other entry and ";" as it was; into $pathRemoved,
  ; how many there were.
  Function ${un}pathWithout
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $pathNew ""
    StrCpy $pathRemoved 0
    StrCpy $0 0   ; where in $pathValue
    StrCpy $1 ""  ; the entry so far
    StrCpy $3 0   ; whether $pathNew holds an entry yet
    ${Do}
      StrCpy $2 "$pathValue" 1 $0
      ${If} $2 == ";"
      ${OrIf} $2 == ""
        ${If} $1 == "$INSTDIR"
          IntOp $pathRemoved $pathRemoved + 1
        ${ElseIf} $3 == 1
          StrCpy $pathNew "$pathNew;$1"
        ${Else}
          StrCpy $pathNew "$1"
          StrCpy $3 1
        ${EndIf}
        StrCpy $1 ""
        ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
      ${Else}
        StrCpy $1 "$1$2"
      ${EndIf}
      IntOp $0 $0 + 1
    ${Loop}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd

  ; Takes the folder out of PATH, where the installer put it: the PATH it
  ; made, left empty, deleted. Into $pathLeft, why not, or "".
  Function ${un}pathTakeOut
    Push $0
    StrCpy $pathLeft ""
    Call ${un}pathQuery
    ${If} $pathState == "error"
      StrCpy $pathLeft "the system's PATH could not be read"
    ${ElseIf} $pathState == "long"
      StrCpy $pathLeft "the system's PATH is too long to change safely"
    ${ElseIf} $pathState == "read"
      Call ${un}pathWithout
      ${If} $pathRemoved > 0
        ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadePath"
        ClearErrors
        ${If} $pathNew == ""
        ${AndIf} $0 == 1
          DeleteRegValue HKLM "${ENVIRONMENT_KEY}" "Path"
        ${Else}
          !insertmacro writePath "$pathNew"
        ${EndIf}
        ${If} ${Errors}
          StrCpy $pathLeft "the system's PATH could not be changed"
        ${Else}
          !insertmacro environmentChanged
        ${EndIf}
      ${EndIf}
    ${EndIf}
    Pop $0
  FunctionEnd
!macroend
!insertmacro pathFunctions ""
!insertmacro pathFunctions "un."

Section "Add to PATH" path
  StrCpy $pathLeft ""
  Call pathQuery
  StrLen $2 "$pathValue"
  StrLen $3 "$INSTDIR"
  IntOp $2 $2 + $3
  ${If} $pathHas == 1
    ; There before: the user's, which the uninstaller leaves (or an earlier
    ; install's, which it takes out).
    !insertmacro say "$INSTDIR is on PATH already."
  ${ElseIf} $pathState == "none"
    ; No PATH at all: one made, of just the folder.
    ClearErrors
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
    ${If} ${Errors}
      StrCpy $pathLeft "the system's PATH could not be made"
    ${Else}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadePath" 1
      !insertmacro environmentChanged
      !insertmacro say "Added $INSTDIR to PATH. There was no PATH: it holds just the folder."
    ${EndIf}
  ${ElseIf} $pathState == "error"
    StrCpy $pathLeft "the system's PATH could not be read"
  ${ElseIf} $pathState == "long"
  ${OrIf} $2 >= ${PATH_ROOM}
    StrCpy $pathLeft "the system's PATH is too long for this installer to change safely"
  ${Else}
    ; After the last entry; a PATH that ends in ";" still does, so that the
    ; uninstaller gives back the same PATH.
    StrCpy $1 "$pathValue" "" -1
    ${If} $pathValue == ""
      StrCpy $1 "$INSTDIR"
    ${ElseIf} $1 == ";"
      StrCpy $1 "$pathValue$INSTDIR;"
    ${Else}
      StrCpy $1 "$pathValue;$INSTDIR"
    ${EndIf}
    !insertmacro writePath "$1"
    ${If} ${Errors}
      StrCpy $pathLeft "the system's PATH could not be changed"
    ${Else}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
      DeleteRegValue HKLM "${UNINSTALL_KEY}" "MadePath"
      !insertmacro environmentChanged
      !insertmacro say "Added $INSTDIR to PATH."
    ${EndIf}
  ${EndIf}
  ${If} $pathLeft != ""
    !insertmacro say "Not added to PATH: $pathLeft. Add $INSTDIR to it by hand."
    MessageBox MB_OK|MB_ICONEXCLAMATION "Not added to PATH: $pathLeft. Add $INSTDIR to it by hand." /SD IDOK
    SetErrorLevel 3
  ${EndIf}
SectionEnd

Section "Start menu entry" shortcut
  SetShellVarContext all
  CreateShortCut "${SHORTCUT_FILE}" "$INSTDIR\kelmora.exe" "" "" 0 SW_SHOWNORMAL "" \
                 "Reduce fractions to lowest terms at the console"
  !insertmacro say "Added Kelmora to the Start menu."
SectionEnd

; What an earlier install in the folder added that this one leaves out:
; taken away again, or, where PATH cannot be changed, said.
Section "-earlier"
  ${IfNot} ${SectionIsSelected} ${path}
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
      Call pathTakeOut
      ${If} $pathLeft == ""
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "AddedToPath"
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "MadePath"
        ${If} $pathRemoved > 0
          !insertmacro say "Took $INSTDIR out of PATH, where an earlier install had put it."
        ${EndIf}
      ${Else}
        !insertmacro say "$INSTDIR is still on PATH, where an earlier install put it: $pathLeft. Take it out of PATH by hand."
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${shortcut}
    SetShellVarContext all
    ${If} ${FileExists} "${SHORTCUT_FILE}"
      Delete "${SHORTCUT_FILE}"
      !insertmacro say "Removed the Start-menu entry of an earlier install."
    ${EndIf}
  ${EndIf}
SectionEnd

Section "-done"
  FileClose $log
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${main} "Kelmora (kelmora.exe), its README, licence and manual, and its uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${path} "Adds the folder to the system's PATH, so that Command Prompt and PowerShell start Kelmora by its name: kelmora 1.5 2.25"
  !insertmacro MUI_DESCRIPTION_TEXT ${shortcut} "Adds Kelmora to the Start menu, where it opens its dialogue in a console window."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The options, each a word of its own (letters of either case; /S as NSIS
; has it); any other refused, with status 2 and nothing done. NSIS takes
; /D=<folder> off the end of the command line before this is run.
Function .onInit
  SetRegView 64
  ; /D= takes the rest of the line for the folder, and NSIS hides it from the
  ; parameters: an option after it would go into the folder's name unseen
  ; (/D=C:\Tools /NOPATH installs into "C:\Tools NOPATH", PATH changed). The
  ; command line as Windows has it is looked at for one.
  System::Call 'kernel32::GetCommandLineW() w .r0'
  StrLen $4 "$0"
  StrCpy $1 0
  StrCpy $2 ""  ; what follows " /D="
  ${DoWhile} $1 < $4
    StrCpy $3 "$0" 4 $1
    ${If} $3 S== " /D="
      IntOp $1 $1 + 4
      StrCpy $2 "$0" "" $1
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  StrLen $4 "$2"
  StrCpy $1 0
  ${DoWhile} $1 < $4
    StrCpy $3 "$2" 2 $1
    ${If} $3 == " /"
      MessageBox MB_OK|MB_ICONSTOP "An option after /D=: /D=<folder> comes last.$\r$\nIts options: /S (silently), /NOPATH, /NOSHORTCUT, /D=<folder> (last)." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  ${GetParameters} $0
  StrCpy $1 0   ; where in the parameters
  StrCpy $2 ""  ; the word so far
  ${Do}
    StrCpy $3 "$0" 1 $1
    ${If} $3 == " "
    ${OrIf} $3 == "$\t"
    ${OrIf} $3 == ""
      ${If} $2 == "/NOPATH"
        SectionSetFlags ${path} 0
      ${ElseIf} $2 == "/NOSHORTCUT"
        SectionSetFlags ${shortcut} 0
      ${ElseIf} $2 S== "/S"
      ${OrIf} $2 S== "/NCRC"
      ${OrIf} $2 == "/PATH"
      ${OrIf} $2 == ""
      ${Else}
        MessageBox MB_OK|MB_ICONSTOP "Not an option of this installer: $2$\r$\nIts options: /S (silently), /NOPATH, /NOSHORTCUT, /D=<folder> (last)." /SD IDOK
        SetErrorLevel 2
        Quit
      ${EndIf}
      StrCpy $2 ""
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
    ${Else}
      StrCpy $2 "$2$3"
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ; The program first: a program that runs cannot be deleted, and then
  ; nothing else is removed either.
  retry:
  Delete "$INSTDIR\kelmora.exe"
  ${If} ${FileExists} "$INSTDIR\kelmora.exe"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Kelmora is running ($INSTDIR\kelmora.exe). Close it, then choose Retry. Cancel leaves Kelmora installed." /SD IDCANCEL IDRETRY retry
    FileOpen $log "$INSTDIR\install.log" a
    FileSeek $log 0 END
    !insertmacro say "Not uninstalled: Kelmora is running ($INSTDIR\kelmora.exe). Close it and uninstall again."
    FileClose $log
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; Why the folder is left on PATH, if it is: said in install.log, which
  ; then stays in the folder, and by the status, 3.
  StrCpy $pathLeft ""
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ; A PATH grown since beyond what NSIS reads whole is left as it is; one
    ; gone since has nothing to take out.
    Call un.pathTakeOut
  ${EndIf}
  SetShellVarContext all
  Delete "${SHORTCUT_FILE}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\manual.txt"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${If} $pathLeft == ""
    Delete "$INSTDIR\install.log"
  ${Else}
    FileOpen $log "$INSTDIR\install.log" a
    FileSeek $log 0 END
    !insertmacro say "Uninstalled, but $INSTDIR is still on PATH: $pathLeft. Take it out of PATH by hand, then delete this file and the folder."
    FileClose $log
    MessageBox MB_OK|MB_ICONEXCLAMATION "Kelmora is uninstalled, but $pathLeft: take $INSTDIR out of it by hand." /SD IDOK
    SetErrorLevel 3
  ${EndIf}
  ; Run in place (_?=, to be waited for), the uninstaller cannot delete its
  ; own file: it and the folder go at the next restart, or when deleted.
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
SectionEnd
