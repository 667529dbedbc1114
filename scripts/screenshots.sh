#!/usr/bin/env bash
# Takes the pictures of docs/screenshots: the station's four pages (tools.png,
# contestants.png, registration.png, game.png) and the steps of a game
# (game-chosen.png, game-correct.png, game-result.png), at the design size
# (120 dpi) on a virtual screen of 1600x1000, in a temporary working folder
# that holds the sample question sets and the sounds. Builds the station
# first (scripts/setup.sh build) and installs xdotool and ImageMagick when
# missing.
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
cp "$root"/build/share/bzukii/question_*.csv "$root"/build/share/bzukii/*.wav "$tmp/work/"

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
# keep NAME [FRAME]: saves FRAME (a new picture of the window by default) as
# NAME.png, which must differ from the last one kept.
keep() {
    local shot=$tmp/$1.png
    if [ -n "${2:-}" ]; then
        convert "$2" "$shot"
    else
        import -window "$window" "$shot"
    fi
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

# click X Y: a click at a point of the window, which stands at the screen's
# top left corner.
click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.3
}

# The answer panels, one point in each: A top left, B top right, C bottom
# left, D bottom right, and their own colours when lit.
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
    sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd ' ')
panel_points=("40,$((height - 190))" "$((width / 2 + 40)),$((height - 190))"
    "40,$((height - 20))" "$((width / 2 + 40)),$((height - 20))")
panel_colours=(FFAAAC 88FF9A EDFF95 ACC5FF)

# The panels in a picture: one letter each, L lit in its own colour, D not.
panels() {
    local format= p colours out= i=0 c
    for p in "${panel_points[@]}"; do format+="%[hex:p{$p}] "; done
    colours=$(convert "$1" -depth 8 -format "$format" info:)
    for c in $colours; do
        if [ "$c" = "${panel_colours[$i]}" ]; then out+=L; else out+=D; fi
        i=$((i + 1))
    done
    echo "$out"
}

# wait_for STATE: takes pictures of the window until the panels show STATE
# (as panels prints it); the last one stays in $tmp/frame.ppm.
wait_for() {
    local deadline=$((SECONDS + 30)) state=
    while [ $SECONDS -lt $deadline ]; do
        import -window "$window" "$tmp/frame.ppm"
        state=$(panels "$tmp/frame.ppm")
        [ "$state" = "$1" ] && return 0
    done
    say "the answer panels never showed $1 (last $state)" >&2
    exit 1
}

# The panels while only panel N (1 to 4) is lit, or dark.
only_lit() { local s=DDDD; echo "${s:0:$1-1}L${s:$1}"; }
only_dark() { local s=LLLL; echo "${s:0:$1-1}D${s:$1}"; }

# A game takes its questions from the sets in turn, in the order the folder
# lists them, each from its first question: question k of the first game is
# the first question of set k. correct K prints its correct answer (1 to 4).
mapfile -t sets < <(cd "$tmp/work" && ls -f | grep '^question_.*\.csv$')
correct() {
    sed -n 2p "$tmp/work/${sets[$1 - 1]}" | tr -d '\r' | awk -F ';' '{ print $6 }'
}
answer_key() { echo qwas | cut -c"$1"; }

keep tools

# Keyboard control ("Ovladanie klávesnicou") and three questions a game
# ("Počet otázok"), for the game below. At 120 dpi the controls stand at
# their design places, plus where the inside of their group box begins.
click 290 160
click 315 244
xdotool key ctrl+a
xdotool type 3
next_page
keep contestants
next_page
next_page

# A contestant registers with the Enter chain (name, school, contact, class,
# then the start button), starting in the name field ...
click 300 148
for field in "Jana Nováková" "ZŠ Hlavná 1, Nitra" "jana.novakova@example.sk" "7.A"; do
    xdotool type --delay 20 "$field"
    xdotool key Return
    sleep 0.3
done
keep registration

# ... and starts a game with the space bar: the game page shows the first
# question while it waits for an answer.
xdotool key space
wait_for LLLL
sleep 0.3
keep game

# The first question answered wrongly (B, or A where B is right): the chosen
# panel blinks, then the correct one.
right=$(correct 1)
chosen=2
[ "$right" = 2 ] && chosen=1
xdotool key "$(answer_key $chosen)"
wait_for "$(only_dark $chosen)"
keep game-chosen "$tmp/frame.ppm"
wait_for "$(only_lit "$right")"
keep game-correct "$tmp/frame.ppm"

# The other two answered rightly; then the page shows the points and the time.
for q in 2 3; do
    wait_for LLLL
    right=$(correct $q)
    xdotool key "$(answer_key "$right")"
    wait_for "$(only_lit "$right")"
done
wait_for LLLL
sleep 0.5
keep game-result
say "wrote tools.png contestants.png registration.png game.png game-chosen.png game-correct.png game-result.png in $out"
