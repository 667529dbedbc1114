#!/usr/bin/env bash
# The installer under Wine, as a teacher runs it on a school PC:
#   installer.sh RUN INSTALLER
# RUN is the build's Wine runner (wine/run). A silent install (/S) for the
# user, the Start menu entry "Bzuk 2" started as the desktop starts it, the
# station working in Documents\Bzuk with the four sample sets and writing
# its list there at close, and a silent uninstall that removes the program
# and its entry but leaves the user's folder.
set -euo pipefail
run=$1 installer=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
waitfor() { # waitfor SECONDS DESCRIPTION COMMAND...
    local limit=$1 what=$2
    shift 2
    for _ in $(seq $((limit * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what"
}
[ -f "$installer" ] || fail "no installer $installer: build the target wininstaller (scripts/setup.sh windows)"

prefix=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$run")
user=$(ls "$prefix/drive_c/users" | grep -vx Public | head -1)
home=$prefix/drive_c/users/$user
programs="$home/AppData/Local/Programs/Bzuk 2"
entry="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Bzuk 2.lnk"
documents=$home/Documents/Bzuk
rm -rf "$documents"

# Nothing may be left of an earlier run.
rm -rf "$programs" "$entry"

"$run" "Z:${installer//\//\\}" /S
for file in bzukii.exe uninstall.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll \
    styles/qmodernwindowsstyle.dll libstdc++-6.dll libwinpthread-1.dll question_priroda.csv \
    click.wav licencie/LGPL-3.0-only.txt licencie/CITAJMA.txt; do
    [ -f "$programs/$file" ] || fail "not installed: $file"
done
[ -f "$entry" ] || fail "no Start menu entry: $entry"
echo "installed into $programs"

# The entry as the desktop starts it; start waits for the station's end.
"$run" start /wait /unix "$entry" &
station=$!
waitfor 60 "the station made no Documents\\Bzuk with the samples" \
    test -f "$documents/.bzukii-samples"
sets=$(cd "$documents" && ls question_*.csv | tr '\n' ' ')
[ "$sets" = "question_historia.csv question_matematika.csv question_priroda.csv question_zemepis.csv " ] ||
    fail "sample sets in Documents\\Bzuk: $sets"
echo "the entry started the station in Documents\\Bzuk: $sets"

# Closed as the window's close button does: the list goes into its folder.
sleep 2
"$run" taskkill /im bzukii.exe >/dev/null 2>&1 || true
waitfor 60 "no contestants list in Documents\\Bzuk at close" \
    compgen -G "$documents/ZoznamZiakov_*.csv" >/dev/null
wait "$station" || true
# Wine names its processes by their Windows command line.
running() { ps -eo args | grep -q 'Bzuk 2\\[b]zukii\.exe'; }
# A process that outlives its closed window is ended: the list is written.
for _ in $(seq 100); do running || break; sleep 0.1; done
if running; then
    "$run" taskkill /f /im bzukii.exe >/dev/null 2>&1 || true
fi
waitfor 30 "the station did not end" test -z "$(running && echo yes)"
echo "closed; the list is in Documents\\Bzuk: $(cd "$documents" && ls ZoznamZiakov_*.csv)"

# The uninstaller copies itself away and returns at once.
"$run" "Z:${programs//\//\\}\\uninstall.exe" /S
waitfor 60 "the uninstaller left the program" test ! -e "$programs/bzukii.exe"
waitfor 30 "the uninstaller left the folder" test ! -e "$programs"
[ ! -e "$entry" ] || fail "the Start menu entry stayed"
[ -f "$documents/question_priroda.csv" ] || fail "the uninstaller took the user's folder"
echo "uninstalled; Documents\\Bzuk stays"
