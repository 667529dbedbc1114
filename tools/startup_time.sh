#!/usr/bin/env bash
# Measures the time from starting the station to its window being mapped,
# over several starts, under a private Xvfb. Prints each start and the median.
#   tools/startup_time.sh [path/to/bzukii] [starts]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/app/bzukii}
starts=${2:-5}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "startup_time: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$root"/data/question_*.csv "$work"/

# Xvfb picks a free display itself and tells it on a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 10 number <&3 || { echo "startup_time: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number

times=()
for i in $(seq "$starts"); do
    start=$(date +%s%N)
    (cd "$work" && exec "$program") >/dev/null 2>&1 &
    pid=$!
    # xdotool's own --sync looks only every half second.
    until xdotool search --onlyvisible --name '^Bzuk 2$' >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "startup_time: the program ended early" >&2; exit 1; }
        sleep 0.01
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    ms=$(((end - start) / 1000000))
    times+=("$ms")
    echo "start $i: $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "median of $starts starts: $median ms"
