; The Windows installer of the game, built by makensis (make windows) from the
; zip's folder: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Vantor; a Start-menu shortcut that plays the map of
; the player's data folder (--data-map, made on first start); an uninstaller
; registered with Windows that removes what was installed and keeps the
; player's folders (%APPDATA%\Vantor, %LOCALAPPDATA%\Vantor) unless asked.
; /S installs and uninstalls silently. The build defines VERSION (x.y.z),
; STAGE (the folder with the programs, README.txt and LICENSE.txt), ICON and
; OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantor"

Name "Vantor"
Caption "Vantor ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vantor"
Icon "${ICON}"
UninstallIcon "${ICON}"
LicenseData "${STAGE}\LICENSE.txt"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Vantor"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Vantor ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "the Vantor developers"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the Vantor developers; MIT License"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage components
UninstPage instfiles

Section "Vantor"
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\vantor.exe"
  File "${STAGE}\vantor-map.exe"
  File "${STAGE}\vantor-replay.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts in $INSTDIR, the output path.
  CreateShortcut "$SMPROGRAMS\Vantor.lnk" "$INSTDIR\vantor.exe" "--data-map" "$INSTDIR\vantor.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vantor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Vantor developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.Vantor"
  SectionIn RO
  Delete "$SMPROGRAMS\Vantor.lnk"
  Delete "$INSTDIR\vantor.exe"
  Delete "$INSTDIR\vantor-map.exe"
  Delete "$INSTDIR\vantor-replay.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not chosen unless the player ticks it (never with /S).
Section /o "un.Also remove my maps, settings and best times"
  RMDir /r "$APPDATA\Vantor"
  RMDir /r "$LOCALAPPDATA\Vantor"
SectionEnd
