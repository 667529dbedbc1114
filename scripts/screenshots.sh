#!/usr/bin/env bash
# Takes docs/screenshots/tools.png, contestants.png, game.png and
# registration.png: the station's four pages at their design size (120 dpi),
# running on a virtual screen of 1600x1000 in a temporary working folder that
# holds the sample question sets and the sounds. Builds the station first
# (scripts/setup.sh build) and installs xdotool and ImageMagick when missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/docs/screenshots

say() { echo "screenshots: $*"; }

needed=()
for p in xvfb xdotool imagemagick; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != installed ]; then
        needed+=("$p")
    fi
done
if [ ${#needed[@]} -gt 0 ]; then
    say "installing ${needed[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${needed[@]}"
fi

bash "$root/scripts/setup.sh" build

tmp=$(mktemp -d)
xvfb_pid=
station_pid=
cleanup() {
    if [ -n "$station_pid" ]; then kill "$station_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/work" "$out"
cp "$root"/data/question_*.csv "$root"/build/sounds/*.wav "$tmp/work/"

# Xvfb picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
    say "Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi
DISPLAY=:$(cat "$tmp/display")
export DISPLAY

# 120 dpi is the design's own resolution: the window gets its design size.
(cd "$tmp/work" && exec env QT_FONT_DPI=120 "$root/build/app/bzukii") >"$tmp/station.log" 2>&1 &
station_pid=$!

if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Bzuk 2$' | head -1) ||
    [ -z "$window" ]; then
    say "the station's window did not appear:" >&2
    cat "$tmp/station.log" >&2
    exit 1
fi
xdotool windowmove --sync "$window" 0 0
xdotool windowfocus --sync "$window"
# Let the start-up sequence load the question sets.
sleep 2

previous=
# shoot NAME: saves the window as NAME.png, which must differ from the last one.
shoot() {
    local shot=$tmp/$1.png
    import -window "$window" "$shot"
    if [ -n "$previous" ] && compare -metric AE "$previous" "$shot" null: 2>/dev/null; then
        say "the window did not change for '$1'" >&2
        exit 1
    fi
    convert "$shot" -strip -define png:exclude-chunk=date,time "$out/$1.png"
    previous=$shot
}

# Ctrl+Tab moves the page control to its next page.
next_page() {
    xdotool key ctrl+Tab
    sleep 0.5
}

shoot tools
next_page
shoot contestants
next_page
next_page

# A contestant registers with the Enter chain (name, school, contact, class,
# then the start button) ...
for field in "Jana Nováková" "ZŠ Hlavná 1, Nitra" "jana.novakova@example.sk" "7.A"; do
    xdotool type --delay 20 "$field"
    xdotool key Return
    sleep 0.3
done
shoot registration

# ... and starts a game with the space bar: the game page shows the first
# question while it waits for an answer.
xdotool key space
sleep 2
shoot game
say "wrote tools.png contestants.png registration.png game.png in $out"
