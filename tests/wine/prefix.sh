#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests share, once per build tree:
#   prefix.sh WINE PREFIX PORTS
# Serial ports: Wine links COMn to the device that HKLM\Software\Wine\Ports
# names, by default /dev/ttyS*, whose open can hang on a machine without a
# real UART. Every port the station or a test may open (COM1 to COM40) leads
# to PORTS/comN instead: missing until a test links it to a pseudo-terminal,
# so an unused port fails to open at once, as a missing port does on Windows.
set -euo pipefail
wine=$1 prefix=$2 ports=$3
ready=$prefix/.bzukii-ready
# Made again when the ports' folder or this script changes.
stamp="$ports $(sha1sum <"$0" | cut -c1-40)"
[ -f "$ready" ] && [ "$(cat "$ready")" = "$stamp" ] && exit 0

wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all
# No .NET or HTML engine to install: the station needs neither. No menu
# entries on this machine's desktop either.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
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
