; The Windows setup program: installs Orvanta for the user who runs it, without asking for an
; administrator, into %LOCALAPPDATA%\Programs\Orvanta (or a folder the user picks), with a
; Start-menu entry, a desktop shortcut if asked for, and an entry in Apps & features. Its texts
; are Simplified Chinese, the program's language. /S installs and uninstalls without a window.
;
; makensis -DSETTINGS=setup-settings.nsh -DSOURCE=folder -DOUTFILE=setup.exe orvanta-setup.nsi
;   SETTINGS: the build's settings (PUBLISHER, COPYRIGHT, OFFICIAL_SITE, VERSION_TEXT,
;             VERSION_NUMBER, ICON); SOURCE: the folder the zip is made of.

; 64-bit, as the program it installs (which runs on 64-bit Windows only).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "${SETTINGS}"
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta"
; The program's private folder; while the program runs it holds instance.lock open there.
!define PRIVATE_FOLDER "$LOCALAPPDATA\Orvanta"

Name "Orvanta"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvanta"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Orvanta ${VERSION_TEXT}"

VIProductVersion "${VERSION_NUMBER}"
VIFileVersion "${VERSION_NUMBER}"
VIAddVersionKey /LANG=2052 "ProductName" "Orvanta"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=2052 "FileDescription" "Orvanta 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION_TEXT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvanta.exe"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; What setup put in the program's folder is recorded, a path a value, under this key: an upgrade and
; the uninstall remove exactly those files, never one of the same name that setup did not put there.
!define FILES_KEY "${UNINSTALL_KEY}\Files"
Var Recorded

; Copies one file of the program into its folder and records it.
!macro InstallFile PATH
  File "/oname=$INSTDIR\${PATH}" "${SOURCE}\${PATH}"
  WriteRegStr HKCU "${FILES_KEY}" "$Recorded" "${PATH}"
  IntOp $Recorded $Recorded + 1
!macroend

; Removes from folder $R0 the files an install recorded there. Setup before the record was kept
; installed exactly these names, so they are what an install without a record put there.
!macro RemoveInstalledFiles UN
Function ${UN}RemoveInstalledFiles
  EnumRegValue $R1 HKCU "${FILES_KEY}" 0
  StrCmp $R1 "" 0 recorded
    Delete "$R0\orvanta.exe"
    Delete "$R0\LICENSE.txt"
    Delete "$R0\README.txt"
    Delete "$R0\licences\Qt-LGPL-3.0.txt"
    Delete "$R0\licences\Qt-third-party.txt"
    Delete "$R0\licences\MinGW-w64-runtime.txt"
    Delete "$R0\licences\GCC-runtime.txt"
    Goto removed
  recorded:
  StrCpy $R2 0
  next:
    EnumRegValue $R1 HKCU "${FILES_KEY}" $R2
    StrCmp $R1 "" removed
    ReadRegStr $R3 HKCU "${FILES_KEY}" $R1
    Delete "$R0\$R3"
    IntOp $R2 $R2 + 1
    Goto next
  removed:
  Delete "$R0\uninstall.exe"
  RMDir "$R0\licences"
  RMDir "$R0"
FunctionEnd
!macroend
!insertmacro RemoveInstalledFiles ""
!insertmacro RemoveInstalledFiles "un."

; Orvanta goes into a folder of its own: a chosen folder that already holds other things, and no
; earlier Orvanta, gets a folder "Orvanta" inside it (a typed path, unlike Browse, does not add
; one), so no file of the user's there is replaced or, later, uninstalled.
Function ChooseOwnFolder
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 $INSTDIR done
  FindFirst $1 $2 "$INSTDIR\*.*"
  entry:
    StrCmp $2 "" empty
    StrCmp $2 "." skip
    StrCmp $2 ".." skip
    FindClose $1
    StrCpy $INSTDIR "$INSTDIR\Orvanta"
    Goto done
  skip:
    FindNext $1 $2
    Goto entry
  empty:
  FindClose $1
  done:
FunctionEnd

; While Orvanta runs, its files cannot be replaced whole: setup and uninstall wait for the user to
; close it, or stop (at once when silent, with exit code 3). The running program holds its lock
; file open, so the file cannot be deleted; a lock left by a program that died can, and goes.
!macro WaitWhileRunning UN
Function ${UN}WaitWhileRunning
  check:
    IfFileExists "${PRIVATE_FOLDER}\instance.lock" 0 done
    ClearErrors
    Delete "${PRIVATE_FOLDER}\instance.lock"
    IfErrors 0 done
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Orvanta 正在运行。请先关闭 Orvanta，然后点击“重试”；点击“取消”则退出。" /SD IDCANCEL IDRETRY check
    SetErrorLevel 3
    Quit
  done:
FunctionEnd
!macroend
!insertmacro WaitWhileRunning ""
!insertmacro WaitWhileRunning "un."

; orvanta.exe starts only on Windows 10 version 1703 (build 15063) or later, whose per-monitor
; scaling it asks for: setup installs nothing on an older Windows, and says why. Silently it ends
; with ERROR_OLD_WIN_VERSION (1150).
Function .onInit
  ${IfNot} ${AtLeastBuild} 15063  ; Windows 7 is 7601, 8.1 is 9600, 10 starts at 10240
    MessageBox MB_OK|MB_ICONSTOP "Orvanta 需要 Windows 10 1703 版或更高版本。这台计算机的 Windows 版本较旧，Orvanta 无法在上面运行，因此没有安装。" /SD IDOK
    SetErrorLevel 1150
    Quit
  ${EndIf}
FunctionEnd

Section "Orvanta" SecProgram
  SectionIn RO
  Call WaitWhileRunning
  Call ChooseOwnFolder
  ; An earlier install, wherever it went, is replaced: its files go, and its folder if nothing
  ; else is left in it.
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $R0 "" noEarlierInstall
    Call RemoveInstalledFiles
    DeleteRegKey HKCU "${FILES_KEY}"
  noEarlierInstall:

  StrCpy $Recorded 0
  CreateDirectory "$INSTDIR\licences"
  !insertmacro InstallFile "orvanta.exe"
  !insertmacro InstallFile "LICENSE.txt"
  !insertmacro InstallFile "README.txt"
  !insertmacro InstallFile "licences\Qt-LGPL-3.0.txt"
  !insertmacro InstallFile "licences\Qt-third-party.txt"
  !insertmacro InstallFile "licences\MinGW-w64-runtime.txt"
  !insertmacro InstallFile "licences\GCC-runtime.txt"
  !insertmacro InstallFile "licences\Qt-translations.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Orvanta.lnk" "$INSTDIR\orvanta.exe"
  ; A desktop shortcut of an earlier install now points here.
  IfFileExists "$DESKTOP\Orvanta.lnk" 0 +2
    CreateShortcut "$DESKTOP\Orvanta.lnk" "$INSTDIR\orvanta.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Orvanta"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvanta.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${OFFICIAL_SITE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size of what setup put there, not of whatever else is in the folder.
  StrCpy $R2 0
  StrCpy $R4 0
  sizeOfNext:
    EnumRegValue $R1 HKCU "${FILES_KEY}" $R2
    StrCmp $R1 "" sized
    ReadRegStr $R3 HKCU "${FILES_KEY}" $R1
    FileOpen $R5 "$INSTDIR\$R3" r
    FileSeek $R5 0 END $R6
    FileClose $R5
    IntOp $R4 $R4 + $R6
    IntOp $R2 $R2 + 1
    Goto sizeOfNext
  sized:
  FileOpen $R5 "$INSTDIR\uninstall.exe" r
  FileSeek $R5 0 END $R6
  FileClose $R5
  IntOp $R4 $R4 + $R6
  IntOp $R4 $R4 / 1024
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R4
SectionEnd

Section /o "桌面快捷方式" SecDesktop
  CreateShortcut "$DESKTOP\Orvanta.lnk" "$INSTDIR\orvanta.exe"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Orvanta 程序及其许可证。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个 Orvanta 的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Call un.WaitWhileRunning
  StrCpy $R0 $INSTDIR
  Call un.RemoveInstalledFiles
  Delete "$SMPROGRAMS\Orvanta.lnk"
  Delete "$DESKTOP\Orvanta.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; What the program itself leaves in its private folder: a working copy and its temporaries
  ; from a run that was killed, a dead program's lock and request. The folder goes when nothing
  ; else is in it; no other file is touched.
  Delete "${PRIVATE_FOLDER}\_.dll"
  Delete "${PRIVATE_FOLDER}\_.dll.*"
  Delete "${PRIVATE_FOLDER}\instance.lock"
  Delete "${PRIVATE_FOLDER}\show-request"
  RMDir "${PRIVATE_FOLDER}"
SectionEnd
