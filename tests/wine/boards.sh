#!/usr/bin/env bash
# Runs a Windows test that needs boards on serial ports:
#   boards.sh PORTS "N ..." COMMAND...
# A Windows program cannot make pseudo terminals, so the pairs are made here,
# before it starts: for each N, socat joins COMN (the station's end) and
# COM(N+20) (the board's end, beyond the twenty ports the station searches)
# through the links PORTS/comN and PORTS/com(N+20), which the test prefix
# maps those ports to. BZUK_COM_PAIRS tells the test ("COM1=COM21 ...").
set -uo pipefail
ports=$1 numbers=$2
shift 2

pids=()
links=()
finish() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    [ ${#links[@]} -eq 0 ] || rm -f "${links[@]}"
}
trap finish EXIT

pairs=()
for n in $numbers; do
    station=$ports/com$n board=$ports/com$((n + 20))
    rm -f "$station" "$board"
    socat pty,raw,echo=0,link="$station" pty,raw,echo=0,link="$board" &
    pids+=($!)
    links+=("$station" "$board")
    pairs+=("COM$n=COM$((n + 20))")
done
for _ in $(seq 100); do
    missing=0
    for link in "${links[@]}"; do
        [ -e "$link" ] || missing=1
    done
    [ $missing -eq 0 ] && break
    sleep 0.1
done
if [ $missing -ne 0 ]; then
    echo "boards.sh: socat made no pseudo terminals in $ports" >&2
    exit 1
fi

export BZUK_COM_PAIRS="${pairs[*]}"
"$@"
