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

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

times=()
for i in $(seq "$starts"); do
    start=$(date +%s%N)
    (cd "$work" && exec "$program") >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name '^Bzuk 2$' >/dev/null
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    ms=$(((end - start) / 1000000))
    times+=("$ms")
    echo "start $i: $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "median of $starts starts: $median ms"
