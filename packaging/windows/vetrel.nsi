; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Vetrel. makensis is run by the build (packaging/windows/package.cmake)
; with VERSION, STAGE (the folder of the files to install), ICON, UNINSTALL_LIST (the Delete lines
; of the staged files), UNINSTALL_EXE (packaging/windows/uninstall.cpp) and OUTFILE defined.
;
; Installs for the current user (no administrator rights needed) or for all users, chosen on a
; page or by /CurrentUser or /AllUsers; /S installs silently, /D=FOLDER (last) sets the folder.
; The installer starts without administrator rights and asks for them (UAC) only when all users
; are chosen: it starts itself again elevated. Silently (/S /AllUsers) it cannot ask, so without
; the rights it stops at once, says why on its standard error or the console it was started
; from, and ends with 740 (ERROR_ELEVATION_REQUIRED). The uninstaller does the same for an
; installation for all users.
;
; While vetrel.exe or vetrel-lab.exe of the folder is running, neither the installer nor the
; uninstaller touches a file: it asks to close the program (silently it fails, with 2), and the
; uninstaller keeps its Apps entry as long as any file of the program is left.
;
; The uninstaller that Windows and the user start is uninstall.exe (packaging/windows/uninstall.cpp):
; it runs a copy of this script's uninstaller (uninstall.dat) from a folder of its own in the
; temporary folder, always with _?= (in place, so that its status is the removal's), waits for it
; and ends with its status. This uninstaller, last, moves the running uninstall.exe out of the
; removed folder into that temporary folder, which uninstall.exe has removed after its end.
;
; The program reads its button pictures from its working folder, so they lie beside vetrel.exe
; and the shortcuts start it there.

; A 64-bit installer, like the programs (and runnable where only 64-bit Wine is).
Target amd64-unicode
SetCompressor /SOLID lzma
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include x64.nsh

!define APP "Vetrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; Windows' own code for "the requested operation requires elevation".
!define EXIT_ELEVATION_REQUIRED 740

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
; No rights asked at start (asInvoker): the mode chosen decides.
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS Win10

Var Mode        ; CurrentUser or AllUsers
Var Elevated    ; 1 when the process has administrator rights
Var Relaunched  ; 1 in the installer started again elevated (/Elevated)
Var GivenDir    ; the folder given with /D, else empty
Var ModeAllUsers
Var ModeCurrentUser

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The description under the list, so the list has the page's whole width for its names.
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${APP}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "Авторы Vetrel; GNU GPL версии 3 или новее"

; The functions both the installer and the uninstaller use (PREFIX "" or "un.").
!macro SHARED_FUNCTIONS PREFIX

; Pushes 1 when the process runs with administrator rights (an elevated token), else 0.
Function ${PREFIX}CheckElevated
  StrCpy $Elevated 0
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r0'
  ${If} $0 <> 0
    ; TokenElevation (20): one DWORD, non-zero when elevated.
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r2, i 4, *i .r3) i .r0'
    ${If} $0 <> 0
    ${AndIf} $2 <> 0
      StrCpy $Elevated 1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
FunctionEnd

; A message of a silent run (on the stack) to its standard error, else to the console of the
; program that started it: a console gets it through its wide API, a file or a pipe in UTF-8.
Function ${PREFIX}PrintError
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 "$0$\r$\n"
  System::Call 'kernel32::GetStdHandle(i -12) p .r1'
  ${If} $1 P= 0
  ${OrIf} $1 P= -1
    System::Call 'kernel32::AttachConsole(i -1) i .r2'
    System::Call 'kernel32::CreateFileW(w "CONOUT$$", i 0x40000000, i 3, p 0, i 3, i 0, p 0) p .r1'
  ${EndIf}
  ${If} $1 P<> 0
  ${AndIf} $1 P<> -1
    StrLen $3 $0
    System::Call 'kernel32::WriteConsoleW(p r1, w r0, i r3, *i .r4, p 0) i .r2'
    ${If} $2 = 0
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i r3, p 0, i 0, p 0, p 0) i .r4'
      System::Alloc $4
      Pop $2
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i r3, p r2, i r4, p 0, p 0) i .r4'
      System::Call 'kernel32::WriteFile(p r1, p r2, i r4, *i .r3, p 0)'
      System::Free $2
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Stops (Abort) while vetrel.exe or vetrel-lab.exe of $INSTDIR runs: Windows lets no one open a
; running program's file for writing. Interactively the user may close it and try again.
Function ${PREFIX}CheckNotRunning
  retry:
  StrCpy $0 ""
  ${If} ${FileExists} "$INSTDIR\vetrel.exe"
    ClearErrors
    FileOpen $1 "$INSTDIR\vetrel.exe" a
    ${If} ${Errors}
      StrCpy $0 "vetrel.exe"
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
  ${AndIf} ${FileExists} "$INSTDIR\vetrel-lab.exe"
    ClearErrors
    FileOpen $1 "$INSTDIR\vetrel-lab.exe" a
    ${If} ${Errors}
      StrCpy $0 "vetrel-lab.exe"
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
  ${If} $0 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Программа $0 из папки $INSTDIR запущена. Закройте её и повторите попытку." \
      /SD IDCANCEL IDRETRY retry
    ${If} ${Silent}
      Push "${APP}: программа $0 из папки $INSTDIR запущена; закройте её и повторите."
      Call ${PREFIX}PrintError
    ${EndIf}
    Abort "Программа $0 запущена."
  ${EndIf}
FunctionEnd

; Starts this installer or uninstaller again with administrator rights (UAC asks the user) and
; the parameters on the stack, and waits for it. On the stack after: its exit status, or "" when
; it did not start (the user refused the rights).
Function ${PREFIX}RelaunchElevated
  Exch $0
  Push $1
  Push $2
  Push $3
  ; SHELLEXECUTEINFOW, 112 bytes on 64-bit Windows, the padding written out: cbSize, fMask
  ; (SEE_MASK_NOCLOSEPROCESS), hwnd, lpVerb, lpFile, lpParameters, lpDirectory, nShow, hInstApp,
  ; lpIDList, lpClass, hkeyClass, dwHotKey, hIcon, hProcess.
  System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w r0, p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r2'
  StrCpy $0 ""
  ${If} $2 <> 0
    System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r3)'
    ${If} $3 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${EndIf}
  System::Free $1
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

!macroend

!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; The folders and the shell's folders of a mode; the folder given with /D stands.
Function ApplyMode
  ${If} $Mode == "AllUsers"
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\${APP}"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    SetShellVarContext current
    GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; FOLDERID_UserProgramFiles
    StrCmp $INSTDIR "" 0 +2
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
    StrCpy $INSTDIR "$INSTDIR\${APP}"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  ${If} $GivenDir != ""
    StrCpy $INSTDIR $GivenDir
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $GivenDir $INSTDIR
  Call CheckElevated
  ; An installation already there gives the mode; else the current user, who needs no rights.
  StrCpy $Mode "CurrentUser"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ClearErrors
  StrCpy $Relaunched 0
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $Relaunched 1
  ${EndIf}
  ${If} $Mode == "AllUsers"
  ${AndIf} $Elevated == 0
    ${If} ${Silent}
    ${OrIf} $Relaunched == 1
      Push "${APP}: для установки для всех пользователей (/AllUsers) нужны права администратора; \
запустите установщик от имени администратора или установите для текущего пользователя (/CurrentUser)."
      Call PrintError
      ; Started again from the page, the first installer says it and lets the user choose again.
      SetErrorLevel ${EXIT_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
  ${EndIf}
  Call ApplyMode
FunctionEnd

Function SkipWhenRelaunched
  ${If} $Relaunched == 1
    Abort
  ${EndIf}
FunctionEnd

Function ModePageShow
  ${If} $Relaunched == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Режим установки" "Выберите, для кого установить $(^NameDA)."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Для всех пользователей программа ставится в Program Files, \
на что нужны права администратора: Windows спросит о них. Для себя права не нужны."
  Pop $0
  ${NSD_CreateRadioButton} 10u 36u -10u 12u "Для всех пользователей этого компьютера"
  Pop $ModeAllUsers
  ${NSD_CreateRadioButton} 10u 54u -10u 12u "Только для меня"
  Pop $ModeCurrentUser
  ${If} $Mode == "AllUsers"
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode "AllUsers"
  ${Else}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ${If} $Mode == "AllUsers"
  ${AndIf} $Elevated == 0
    ${If} $GivenDir != ""
      Push "/AllUsers /Elevated /D=$GivenDir"
    ${Else}
      Push "/AllUsers /Elevated"
    ${EndIf}
    Call RelaunchElevated
    Pop $0
    ${If} $0 == ""
    ${OrIf} $0 = ${EXIT_ELEVATION_REQUIRED}
      ; No rights given: the choice stays open here.
      MessageBox MB_OK|MB_ICONEXCLAMATION "Без прав администратора установить программу для всех \
пользователей нельзя. Выберите «Только для меня» или дайте права."
      Abort
    ${EndIf}
    ; The elevated installer did the installation (or was cancelled there).
    SetErrorLevel $0
    Quit
  ${EndIf}
  Call ApplyMode
FunctionEnd

Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\vetrel.exe"'
FunctionEnd

Section "Vetrel" SecProgram
  SectionIn RO
  Call CheckNotRunning
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  File "/oname=uninstall.exe" "${UNINSTALL_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.dat"

  ; The shortcut's working folder is the one SetOutPath set last: the pictures' folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\vetrel.exe" "" "$INSTDIR\vetrel.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Vetrel"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vetrel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$Mode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$Mode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$Mode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Ярлык на рабочем столе" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${APP}.lnk" "$INSTDIR\vetrel.exe" "" "$INSTDIR\vetrel.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Программа, её картинки кнопок, vetrel-lab и ярлык в меню «Пуск»."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Ярлык «Vetrel» на рабочем столе."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  Call un.CheckElevated
  ; The mode the Apps entry names (/AllUsers, /CurrentUser), else the one whose entry names
  ; this folder.
  StrCpy $Mode "CurrentUser"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ClearErrors
  StrCpy $Relaunched 0
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $Relaunched 1
  ${EndIf}
  ${If} $Mode == "AllUsers"
    ${If} $Elevated == 0
      ${If} ${Silent}
      ${OrIf} $Relaunched == 1
        Push "${APP}: удалить установку для всех пользователей можно только с правами администратора."
        Call un.PrintError
        MessageBox MB_OK|MB_ICONSTOP "Удалить установку для всех пользователей можно только с правами администратора." /SD IDOK
        SetErrorLevel ${EXIT_ELEVATION_REQUIRED}
        Quit
      ${EndIf}
      Push "/AllUsers /Elevated _?=$INSTDIR"
      Call un.RelaunchElevated
      Pop $0
      ${If} $0 == ""
        MessageBox MB_OK|MB_ICONSTOP "Удалить установку для всех пользователей можно только с правами администратора."
        StrCpy $0 ${EXIT_ELEVATION_REQUIRED}
      ${EndIf}
      SetErrorLevel $0
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CheckNotRunning
  ; Only the files this installer put there; anything else in the folder stays.
  ClearErrors
  !include "${UNINSTALL_LIST}"
  ${If} ${Errors}
  ${OrIf} ${FileExists} "$INSTDIR\vetrel.exe"
  ${OrIf} ${FileExists} "$INSTDIR\vetrel-lab.exe"
    ; Files are left: the Apps entry and uninstall.exe stay, so that removing can be tried again.
    ${If} ${Silent}
      Push "${APP}: не все файлы программы в папке $INSTDIR удалось удалить; запись в «Приложениях» оставлена."
      Call un.PrintError
    ${EndIf}
    Abort "Не все файлы программы удалось удалить."
  ${EndIf}
  RMDir "$INSTDIR\translations"
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$DESKTOP\${APP}.lnk"
  Delete "$INSTDIR\uninstall.dat"
  ; uninstall.exe runs while it waits for this copy (from another folder): Windows lets a running
  ; program's file be moved, not deleted. Into this copy's folder, which it removes after its end.
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
  ${AndIf} $EXEDIR != $INSTDIR
    Rename "$INSTDIR\uninstall.exe" "$EXEDIR\uninstall-moved.exe"
  ${EndIf}
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
