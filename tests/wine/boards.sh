#!/usr/bin/env bash
# Runs a Windows test that needs boards on serial ports:
#   boards.sh PORTS "N ..." COMMAND...
# A Windows program cannot make pseudo terminals, so the pairs are made here,
# before it starts: for each N, socat joins COMN (the station's end) and
# COM(N+20) (the board's end, beyond the twenty ports the station searches)
# through the links PORTS/comN and PORTS/com(N+20), which the test prefix
# maps those ports to. BZUK_COM_PAIRS tells the test ("COM1=COM21 ...").
# A test pulls the board of COMN out by making the file PORTS/unplug-comN
# (socat ends and takes its links along, as the system removes an unplugged
# adapter) and plugs it back in with PORTS/replug-comN (a new pair under the
# same names); each file is gone once it has been done.
set -uo pipefail
ports=$1 numbers=$2
shift 2

declare -A pids
links=()
watcher=
finish() {
    [ -z "$watcher" ] || kill "$watcher" 2>/dev/null
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    [ ${#links[@]} -eq 0 ] || rm -f "${links[@]}"
    rm -f "$ports"/unplug-com* "$ports"/replug-com*
}
trap finish EXIT

# Starts the pair of COMN and waits until both links are there.
plug_in() {
    local n=$1 station=$ports/com$1 board=$ports/com$(($1 + 20))
    rm -f "$station" "$board"
    socat pty,raw,echo=0,link="$station" pty,raw,echo=0,link="$board" &
    pids[$n]=$!
    for _ in $(seq 100); do
        [ -e "$station" ] && [ -e "$board" ] && return 0
        sleep 0.1
    done
    echo "boards.sh: socat made no pseudo terminals in $ports" >&2
    return 1
}

pairs=()
for n in $numbers; do
    links+=("$ports/com$n" "$ports/com$((n + 20))")
    pairs+=("COM$n=COM$((n + 20))")
    plug_in "$n" || exit 1
done

rm -f "$ports"/unplug-com* "$ports"/replug-com*
(
    trap 'kill "${pids[@]}" 2>/dev/null; exit 0' TERM
    while sleep 0.05; do
        for n in $numbers; do
            if [ -e "$ports/unplug-com$n" ]; then
                kill "${pids[$n]}" 2>/dev/null
                wait "${pids[$n]}" 2>/dev/null
                rm -f "$ports/com$n" "$ports/com$((n + 20))" "$ports/unplug-com$n"
            fi
            if [ -e "$ports/replug-com$n" ]; then
                plug_in "$n"
                rm -f "$ports/replug-com$n"
            fi
        done
    done
) &
watcher=$!

export BZUK_COM_PAIRS="${pairs[*]}"
"$@"
