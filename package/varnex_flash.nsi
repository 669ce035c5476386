; The suite's setup program: installs ombrix.exe, tovrin.exe and Splitter.exe, their Start-menu
; shortcuts and an uninstaller, and writes the two per-user settings the programs read.
; package/make_setup.sh compiles it for one Windows build; it defines
;   SUITE_NSH   the build's suite.nsh (product, publisher, version)
;   PROGRAMS    the build folder holding the programs
;   SCRSTART    the length of the player image inside that build's ombrix.exe
;   OUTFILE     the setup program to write
;   WIN64       (only for a 64-bit build, which the end-to-end journeys drive on machines that
;               cannot run 32-bit programs; the shipped setup program is the 32-bit one)

!ifdef WIN64
  Target amd64-unicode
!else
  Target x86-unicode
!endif

!include "${SUITE_NSH}"
!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\VB and VBA Program Settings\${PRODUCT}"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT_OMBRIX "屏幕保护程序生成.lnk"
!define SHORTCUT_TOVRIN "Flash 快照生成.lnk"
!define SHORTCUT_SPLITTER "Vexo Splitter.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
!ifdef WIN64
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
  InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
; An upgrade offers the folder of the installation it replaces.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma
; A file that cannot be written (a program still running during an upgrade) may be retried or
; the installation cancelled, never skipped: a skipped file would leave a half installation.
AllowSkipFiles off
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${__FILEDIR__}/../player/win32/pavrel.ico"
!define MUI_UNICON "${__FILEDIR__}/../player/win32/pavrel.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "本向导将在您的计算机上安装 ${PRODUCT} ${VERSION}：$\r$\n$\r$\n\
  · 屏幕保护程序生成（ombrix.exe）$\r$\n· Flash 快照生成（tovrin.exe）$\r$\n\
  · 文件分割工具（Splitter.exe）$\r$\n$\r$\n单击“下一步”继续。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\ombrix.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行屏幕保护程序生成"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© ${PUBLISHER}"

; The folder of the installation found at start, empty when there is none.
Var Installed

; The suite's programs in FOLDER and the folder itself when nothing else is left in it: files a
; user put there (screensavers built into it, for instance) stay, and so does the folder then.
!macro RemovePrograms FOLDER
  Delete "${FOLDER}\ombrix.exe"
  Delete "${FOLDER}\tovrin.exe"
  Delete "${FOLDER}\Splitter.exe"
  RMDir "${FOLDER}"
!macroend

!macro RemoveShortcuts
  Delete "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_OMBRIX}"
  Delete "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_TOVRIN}"
  Delete "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_SPLITTER}"
  RMDir "$SMPROGRAMS\${PRODUCT}"
!macroend

; The two settings, and their keys when nothing else is stored under them.
!macro RemoveSettings
  DeleteRegValue HKCU "${SETTINGS_KEY}\Startup" "SCRStart"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}\Startup"
  DeleteRegValue HKCU "${SETTINGS_KEY}\Options" "OutputDir"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}\Options"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VB and VBA Program Settings"
!macroend

; The uninstaller lives outside the programs' folder, so that it still runs, and still removes
; shortcuts, settings and its own entry, after a user deleted that folder by hand.
!macro UninstallerFolder VAR
  SetShellVarContext all
  StrCpy ${VAR} "$APPDATA\${PRODUCT}"
!macroend

Function .onInit
  SetShellVarContext all
  ReadRegStr $Installed HKLM "${UNINSTALL_KEY}" "InstallLocation"
FunctionEnd

; The default folder for captured frames: the user's Pictures folder, or where a user has none,
; the Documents folder, then the profile folder. tovrin.exe makes its Tovrin\ folder inside but
; not the folder itself, so it is made here when it is missing.
Function WriteOutputDir
  SetShellVarContext current
  StrCpy $0 "$PICTURES"
  ${If} $0 == ""
    StrCpy $0 "$DOCUMENTS"
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$PROFILE"
  ${EndIf}
  SetShellVarContext all
  CreateDirectory "$0"
  StrCpy $1 "$0" "" -1
  ${If} $1 != "\"
    StrCpy $0 "$0\"
  ${EndIf}
  WriteRegStr HKCU "${SETTINGS_KEY}\Options" "OutputDir" "$0"
FunctionEnd

Section "-${PRODUCT}" SuiteSection
  SetShellVarContext all
  ; Installed again into another folder: the earlier folder's programs go, or they would stay
  ; behind with no uninstaller that knows them.
  ${If} $Installed != ""
  ${AndIf} $Installed != $INSTDIR
    !insertmacro RemovePrograms "$Installed"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=ombrix.exe" "${PROGRAMS}/builder/win32/ombrix.exe"
  ; Right after the builder: the setting always belongs to the player inside the ombrix.exe that
  ; is installed, even when a later file cannot be written.
  WriteRegStr HKCU "${SETTINGS_KEY}\Startup" "SCRStart" "${SCRSTART}"
  File "/oname=tovrin.exe" "${PROGRAMS}/capture/win32/tovrin.exe"
  File "/oname=Splitter.exe" "${PROGRAMS}/splitter/win32/Splitter.exe"
  Call WriteOutputDir

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_OMBRIX}" "$INSTDIR\ombrix.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_TOVRIN}" "$INSTDIR\tovrin.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SHORTCUT_SPLITTER}" "$INSTDIR\Splitter.exe"

  !insertmacro UninstallerFolder $0
  CreateDirectory "$0"
  WriteUninstaller "$0\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ombrix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$0\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$0\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SuiteSection} $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

; A first installation that stopped half way takes back what it wrote. An upgrade that stopped
; keeps the earlier installation's entry, so its uninstaller can still remove everything.
Function .onInstFailed
  ${If} $Installed == ""
    SetShellVarContext all
    !insertmacro RemovePrograms "$INSTDIR"
    !insertmacro RemoveShortcuts
    !insertmacro UninstallerFolder $0
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !insertmacro RemoveSettings
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  ReadRegStr $Installed HKLM "${UNINSTALL_KEY}" "InstallLocation"
FunctionEnd

; Removes the suite's own files, shortcuts, entry and settings, nothing a user made: screensavers
; and captured frames stay where they are, and so do the folders that hold them.
Section "Uninstall"
  SetShellVarContext all
  ${If} $Installed != ""
    !insertmacro RemovePrograms "$Installed"
  ${EndIf}
  !insertmacro RemoveShortcuts
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro RemoveSettings
  ; This runs from a copy in the temporary folder, so the uninstaller itself can go.
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
SectionEnd
