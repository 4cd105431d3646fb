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

; Every file setup puts in the program's folder, by name: what an install removes before it
; copies (so nothing of an earlier version stays) and what the uninstall removes, never more.
!macro RemoveProgramFiles FOLDER
  Delete "${FOLDER}\orvanta.exe"
  Delete "${FOLDER}\LICENSE.txt"
  Delete "${FOLDER}\README.txt"
  Delete "${FOLDER}\licences\Qt-LGPL-3.0.txt"
  Delete "${FOLDER}\licences\Qt-third-party.txt"
  Delete "${FOLDER}\licences\MinGW-w64-runtime.txt"
  Delete "${FOLDER}\licences\GCC-runtime.txt"
  RMDir "${FOLDER}\licences"
!macroend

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

Section "Orvanta" SecProgram
  SectionIn RO
  Call WaitWhileRunning
  ; An earlier install, wherever it went, is replaced.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "" noEarlierInstall
    !insertmacro RemoveProgramFiles "$0"
    Delete "$0\uninstall.exe"
    RMDir "$0"
  noEarlierInstall:
  !insertmacro RemoveProgramFiles "$INSTDIR"

  SetOutPath "$INSTDIR"
  File "${SOURCE}\orvanta.exe"
  File "${SOURCE}\LICENSE.txt"
  File "${SOURCE}\README.txt"
  SetOutPath "$INSTDIR\licences"
  File "${SOURCE}\licences\Qt-LGPL-3.0.txt"
  File "${SOURCE}\licences\Qt-third-party.txt"
  File "${SOURCE}\licences\MinGW-w64-runtime.txt"
  File "${SOURCE}\licences\GCC-runtime.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Orvanta.lnk" "$INSTDIR\orvanta.exe"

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
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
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
  !insertmacro RemoveProgramFiles "$INSTDIR"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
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
