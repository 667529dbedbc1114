#!/usr/bin/env bash
# The Wine prefix that the Windows tests share, and the Wine session they run
# in:
#   prefix.sh WINE PREFIX PORTS HOLDER    makes the prefix once per build tree
#                                         and starts the session
#   prefix.sh --stop WINE PREFIX          ends the session
# Serial ports: Wine links COMn to the device that HKLM\Software\Wine\Ports
# names, by default /dev/ttyS*, whose open can hang on a machine without a
# real UART. Every port the station or a test may open (COM1 to COM40) leads
# to PORTS/comN instead: missing until a test links it to a pseudo-terminal,
# so an unused port fails to open at once, as a missing port does on Windows.
set -euo pipefail
if [ "$1" = --stop ]; then
    stop=1
    shift
fi
wine=$1 prefix=$2

wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all
# No .NET or HTML engine to install: the station needs neither. No menu
# entries on this machine's desktop either.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

# Ends every program of the prefix and its server: the session of an earlier
# run (its desktop drew on another X server) or this run's, at its end.
end_session() {
    if [ -d "$prefix" ]; then
        "$wineserver" -k >/dev/null 2>&1 || true
        "$wineserver" -w >/dev/null 2>&1 || true
    fi
}
if [ -n "${stop:-}" ]; then
    end_session
    exit 0
fi

ports=$3 holder=$4
ready=$prefix/.bzukii-ready
# Made again when the ports' folder or this script changes.
stamp="$ports $(sha1sum <"$0" | cut -c1-40)"
end_session
if ! [ -f "$ready" ] || [ "$(cat "$ready")" != "$stamp" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix" "$ports"
    started=$(date +%s%N)
    "$wine" wineboot -i >/dev/null 2>&1
    "$wineserver" -w

    reg=$(mktemp --suffix=.reg)
    trap 'rm -f "$reg"' EXIT
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
        for n in $(seq 1 40); do
            printf '"COM%d"="%s"\r\n' "$n" "${ports//\\/\\\\}/com$n"
        done
        # Windows has Times New Roman, which the window asks for by name; its
        # metric twin stands in for it, as on Linux.
        printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
        printf '"Times New Roman"="Liberation Serif"\r\n"Arial"="Liberation Sans"\r\n'
        # A crashing test ends with its exit code; no debugger dialog that
        # waits for a click.
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n'
    } >"$reg"
    "$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
    # The port links are made when Wine starts again.
    "$wineserver" -w
    echo "$stamp" >"$ready"
    echo "Wine prefix made in $((($(date +%s%N) - started) / 1000000)) ms: $prefix"
fi

# The session: Wine's server, its services and its desktop program outlive
# the program that starts them and keep that program's standard error open.
# Started by a test, they would keep CTest waiting for that test until the
# last test ended; started here, with no output of a test, they serve every
# test. The server stays 10 seconds after the last program ends, the desktop
# as long as the holder runs; the cleanup test ends them all.
started=$(date +%s%N)
"$wineserver" -p10 </dev/null >/dev/null 2>&1
setsid "$wine" "$holder" </dev/null >/dev/null 2>&1 &
"$wine" wineboot </dev/null >/dev/null 2>&1
echo "Wine session started in $((($(date +%s%N) - started) / 1000000)) ms"
