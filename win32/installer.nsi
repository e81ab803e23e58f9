; The Windows installer of the game, built by makensis (make windows) from the
; zip's folder with the modern pages NSIS ships (welcome, licence, folder,
; progress, finish with "Run Vantor" and a desktop shortcut to choose): per
; user, without administrator rights, into %LOCALAPPDATA%\Programs\Vantor or
; the folder chosen, which a reinstall offers again (and into which /S
; installs again); a reinstall elsewhere removes the old copy, so there is
; one copy and one uninstall entry. A Start-menu shortcut plays the map of
; the player's data folder (--data-map, made on first start). The uninstaller
; registered with Windows removes what was installed and the map the game
; made, and keeps the player's keys and best times unless they are ticked. /S installs
; and uninstalls silently. The build defines VERSION (x.y.z), STAGE (the
; folder with the programs, README.txt and LICENSE.txt), ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantor"
; The map the game makes in the data folder on first start, in KiB (rounded
; up): counted in the space the game takes, as it is the game's.
!define MAP_KB 97736

Name "Vantor"
Caption "Vantor ${VERSION} Setup"
UninstallCaption "Vantor ${VERSION} Uninstall"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vantor"
; The folder of the install before, offered again.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
; No maker's line on every page (its label would be the one text cut).
BrandingText " "

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Vantor"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Vantor ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "the Vantor developers"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the Vantor developers; MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantor.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--data-map"
!define MUI_FINISHPAGE_RUN_TEXT "Run Vantor"
; The finish page's second box makes the desktop shortcut.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Create a desktop shortcut"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION desktop_shortcut
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
; An uninstall frees space: the page's "Space required" is hidden. The
; choices' tree is narrow: its words are short, the page's text says the rest.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.hide_space
!define MUI_COMPONENTSPAGE_TEXT_TOP "Vantor and the map it made are removed. Your keys and best times are kept unless you tick them."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The installed files, removed from folder (a reinstall's old one, or the
; uninstaller's own).
!macro remove_installed folder
  Delete "${folder}\vantor.exe"
  Delete "${folder}\vantor-map.exe"
  Delete "${folder}\vantor-replay.exe"
  Delete "${folder}\README.txt"
  Delete "${folder}\LICENSE.txt"
  Delete "${folder}\uninstall.exe"
  RMDir "${folder}"
!macroend

Function desktop_shortcut
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Vantor.lnk" "$INSTDIR\vantor.exe" "--data-map" "$INSTDIR\vantor.exe" 0 \
      SW_SHOWNORMAL "" "Vantor, a cave-flying shooter"
FunctionEnd

Section "Vantor"
  SectionIn RO
  ; Installed elsewhere before: that copy goes, so there is one.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\vantor.exe"
    DetailPrint "Removing the copy in $0"
    !insertmacro remove_installed $0
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${STAGE}\vantor.exe"
  File "${STAGE}\vantor-map.exe"
  File "${STAGE}\vantor-replay.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts in $INSTDIR, the output path.
  CreateShortcut "$SMPROGRAMS\Vantor.lnk" "$INSTDIR\vantor.exe" "--data-map" "$INSTDIR\vantor.exe" 0 \
      SW_SHOWNORMAL "" "Vantor, a cave-flying shooter"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vantor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Vantor developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Windows' list of programs shows: the installed files and the map.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntOp $0 $0 + ${MAP_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; The map the game makes counts in the space required.
  AddSize ${MAP_KB}
SectionEnd

Function un.hide_space
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $1 $0 1023
  ShowWindow $1 ${SW_HIDE}
FunctionEnd

Section "un.Vantor"
  SectionIn RO
  Delete "$SMPROGRAMS\Vantor.lnk"
  Delete "$DESKTOP\Vantor.lnk"
  !insertmacro remove_installed $INSTDIR
  ; The map the game made is the game's; its folders go when nothing else is there.
  Delete "$LOCALAPPDATA\Vantor\map\0.map"
  RMDir "$LOCALAPPDATA\Vantor\map"
  RMDir "$LOCALAPPDATA\Vantor"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not chosen unless the player ticks it (never with /S).
Section /o "un.My keys and best times"
  RMDir /r "$APPDATA\Vantor"
  RMDir /r "$LOCALAPPDATA\Vantor"
SectionEnd
