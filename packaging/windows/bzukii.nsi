; The installer of Bzuk 2 for Windows, made by makensis from the folder that
; `cmake --install` lays out (the target wininstaller passes VERSION, STAGE,
; OUTFILE and ICON).
;
; It installs for the user who runs it, into their own programs folder,
; without administrator rights: nothing is written outside that folder and
; the user's own (the Start menu entry, the entry of Apps and features).
; The uninstaller removes only what was installed; the lists and question
; sets of Documents\Bzuk stay.

; A 64-bit installer for a 64-bit program (Unicode).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Bzuk 2"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BzukII"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1051 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1051 "FileDescription" "Inštalácia programu ${PRODUCT}"
VIAddVersionKey /LANG=1051 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "LegalCopyright" "Bzuk 2"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Sprievodca nainštaluje kvízovú stanicu ${PRODUCT} pre vás, bez práv správcu.$\r$\n$\r$\nStanica pracuje v priečinku Bzuk vo vašich Dokumentoch: pri prvom spustení doň skopíruje ukážkové okruhy otázok a zvuky a zapisuje doň zoznamy súťažiacich."
!define MUI_FINISHPAGE_RUN "$INSTDIR\bzukii.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--user-folder"
!define MUI_FINISHPAGE_RUN_TEXT "Spustiť ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licencie\CITAJMA.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Slovak"

Section "${PRODUCT}"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    !include "${STAGE}\..\install-files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The Start menu entry: the station in the user's Documents\Bzuk.
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\bzukii.exe" "--user-folder" \
        "$INSTDIR\bzukii.exe" 0 SW_SHOWNORMAL "" "Kvízová stanica pre školské súťaže"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bzukii.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ; Only the installed files: a list the station wrote beside the program
    ; (started there by hand) stays, and so does its folder then.
    !include "${STAGE}\..\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
