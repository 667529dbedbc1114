#!/usr/bin/env bash
# Takes the pictures of docs/screenshots: the station's four pages (tools.png,
# contestants.png, registration.png, game.png) and the steps of a game
# (game-chosen.png, game-correct.png, game-result.png), at the design size
# (120 dpi) on a virtual screen of 1600x1000, in a temporary working folder
# that holds the sample question sets and the sounds. Then a group round on a
# second virtual display with a projector's screen beside the station's, its
# players pressing on the board simulator: the group's registration
# (group-registration.png) and the projector during a question
# (projector-question.png) and at the round's end (projector-result.png).
# Builds the station and the simulator first (scripts/setup.sh build) and
# installs xdotool and ImageMagick when missing. The stations remember their
# set-up in the temporary folder, never in the user's.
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
cmake --build "$root/build" --target boardsim

tmp=$(mktemp -d)
pids=()
cleanup() {
    local pid
    # The last started first: the stations and the simulator, then the
    # displays they were on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$out"

# start_display NAME SCREEN...: an Xvfb server with one X screen per
# SCREEN (such as 1600x1000x24); DISPLAY is set to it. Xvfb picks a free
# display and writes its number when it is ready.
start_display() {
    local name=$1 args=() n=0 screen
    shift
    for screen in "$@"; do
        args+=(-screen "$n" "$screen")
        n=$((n + 1))
    done
    Xvfb -displayfd 3 "${args[@]}" -nolisten tcp 3>"$tmp/$name.display" 2>"$tmp/$name.xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [ -s "$tmp/$name.display" ] && break
        sleep 0.1
    done
    if [ ! -s "$tmp/$name.display" ]; then
        say "Xvfb did not start:" >&2
        cat "$tmp/$name.xvfb.log" >&2
        exit 1
    fi
    DISPLAY=:$(cat "$tmp/$name.display")
    export DISPLAY
}

# start_station NAME: the station in the working folder $tmp/NAME, which
# gets the sample question sets and the sounds, with its set-up kept in
# $tmp/NAME.config; window is set to its window, at the screen's top left
# corner and focused.
start_station() {
    local name=$1
    mkdir -p "$tmp/$name"
    cp "$root"/build/share/bzukii/question_*.csv "$root"/build/share/bzukii/*.wav "$tmp/$name/"
    # 120 dpi is the design's own resolution: the window gets its design size.
    (cd "$tmp/$name" && exec env QT_FONT_DPI=120 XDG_CONFIG_HOME="$tmp/$name.config" \
        "$root/build/app/bzukii") >"$tmp/$name.log" 2>&1 &
    pids+=($!)
    if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Bzuk 2$' | head -1) ||
        [ -z "$window" ]; then
        say "the station's window did not appear:" >&2
        cat "$tmp/$name.log" >&2
        exit 1
    fi
    xdotool windowmove --sync "$window" 0 0
    xdotool windowfocus --sync "$window"
    # Let the start-up sequence load the question sets.
    sleep 2
}

start_display single 1600x1000x24
start_station work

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
click 315 277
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

# ---- A group round, on a display with a projector's screen beside the
# station's. The board simulator stands in for the board; its keys come
# through a pipe.
start_display group 1600x1000x24 1024x768x24
mkfifo "$tmp/keys"
"$root/build/tools/boardsim/boardsim" --script "A1 @0 ms, B1 @250 ms, C1 @250 ms, D1 @250 ms, E1 @250 ms" \
    "$tmp/board" <"$tmp/keys" >"$tmp/boardsim.log" 2>&1 &
pids+=($!)
exec 4>"$tmp/keys"
# sim_log_has TEXT: waits until the simulator has shown TEXT.
sim_log_has() {
    local deadline=$((SECONDS + 30))
    until grep -qF -- "$1" "$tmp/boardsim.log"; do
        if [ $SECONDS -ge $deadline ]; then
            say "the board simulator never showed '$1':" >&2
            cat "$tmp/boardsim.log" >&2
            exit 1
        fi
        sleep 0.1
    done
}
# press PLAYER BUTTON: the player (a to f) presses a button (1 to 4) on the
# simulator's keys.
press() {
    printf '%s%s' "$1" "$2" >&4
    sleep 0.15
}
sim_log_has "Board stand-in ready"
start_station group
previous=

# projector NAME: saves the projector's screen as NAME.png.
projector() {
    import -display "$DISPLAY.1" -window root "$tmp/$1.png"
    convert "$tmp/$1.png" -strip -define png:exclude-chunk=date,time "$out/$1.png"
}

# The tools page: the board is the simulator's device, connected; the start
# signal (Signál D) shows at the simulator that it is. A row without the
# other fields may play ("Povoliť prázdnu registráciu"), three questions, 30
# seconds a question ("Časový limit (s)"), and the projector on the second
# screen.
click 44 48
xdotool key ctrl+a
xdotool type "$tmp/board"
click 132 48
click 536 73
sim_log_has '"44"  start of game'
click 290 182
click 317 277
xdotool key ctrl+a
xdotool type 3
click 530 217
xdotool key ctrl+a
xdotool type 30
click 832 43
click 939 71
if ! timeout 10 xdotool search --sync --onlyvisible --name ' – projektor$' >/dev/null; then
    say "the projector's window did not appear" >&2
    exit 1
fi

# The registration page: "Skupinová hra" and four names typed (Enter walks
# through a row's four fields to the next row); then every player but F
# presses a button, A to E a quarter second apart, and their rows light up.
next_page
next_page
next_page
click 110 56
click 311 121
for name in "Eva Malá" "Tomáš Kráľ" "Zuzana Horná" "Peter Novák"; do
    xdotool type --delay 20 "$name"
    xdotool key Return Return Return Return
    sleep 0.2
done
printf p >&4
sim_log_has "sent E1 (script"
sleep 0.5
keep group-registration

# The round: the question k of a game is the first question of set k, as
# above. In the first question A, C and D answer (C wrongly) while B and E
# think, with the time limit running; Enter closes it.
mapfile -t sets < <(cd "$tmp/group" && ls -f | grep '^question_.*\.csv$')
correct() {
    sed -n 2p "$tmp/group/${sets[$1 - 1]}" | tr -d '\r' | awk -F ';' '{ print $6 }'
}
wrong() { echo $(($1 % 4 + 1)); }
click 578 452
sim_log_has '"44"  start of game'
sleep 1
right=$(correct 1)
press a "$right"
sleep 0.4
press c "$(wrong "$right")"
sleep 0.6
press d "$right"
sleep 1
projector projector-question
xdotool key Return
sim_log_has '"22"  correct answer'

# Two more questions, each a moment after it shows (the correct answer's
# flashes take 3 s): everybody answers the second, E wrongly; in the third
# B, C and D answer, and Enter closes it. At the end the round's ranking
# stays on the projector.
sleep 4
right=$(correct 2)
press b "$right"
press a "$right"
press d "$(wrong "$right")"
press c "$right"
press e "$(wrong "$right")"
sleep 4
right=$(correct 3)
press d "$right"
sleep 0.3
press b "$right"
press c "$(wrong "$right")"
sleep 0.5
xdotool key Return
sim_log_has '"33"  end of game'
sleep 1
projector projector-result

say "wrote tools.png contestants.png registration.png game.png game-chosen.png game-correct.png game-result.png group-registration.png projector-question.png projector-result.png in $out"
