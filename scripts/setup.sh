#!/usr/bin/env bash
# Sets up a Debian 12 machine for Bzuk 2 and runs the station or its tests.
#
#   scripts/setup.sh run          installs what is missing, builds the station
#                                 (Release, build/), fills the working folder
#                                 run/ and starts the station in it
#   scripts/setup.sh build        installs what is missing and builds the
#                                 station, its sample sets and its sounds
#                                 (build/share/bzukii/)
#   scripts/setup.sh package      installs what is missing and builds the
#                                 Debian package build-package/bzukii_*.deb
#   scripts/setup.sh test         installs what is missing, builds (Debug,
#                                 build-test/) and runs every test
#   scripts/setup.sh test --sanitize
#                                 the same with AddressSanitizer, LeakSanitizer
#                                 and UBSan (build-asan/)
#
# Runs as root; as another user it calls apt-get through sudo. A second run
# installs nothing and rebuilds only what changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
workdir=$root/run

# What building, running and testing need. Sound goes through PulseAudio
# (libpulse0, pulled in by the multimedia package); a desktop's PulseAudio or
# PipeWire server plays it. qt6-translations-l10n holds Qt's Slovak texts,
# which the build also copies into the program. The Debian package needs
# dpkg-dev (dpkg-shlibdeps) and file for CPack, and its test checks it with
# lintian, appstreamcli (appstream) and desktop-file-validate. The saves'
# fault tests inject failing system calls and kills with strace.
packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-svg-dev
    libqt6svg6 qt6-qpa-plugins libgl-dev libxtst-dev libx11-dev
    qt6-translations-l10n fonts-liberation
    xvfb xauth openbox socat python3 strace
    dpkg-dev file lintian appstream desktop-file-utils
)

say() { echo "setup: $*"; }

usage() {
    echo "usage: scripts/setup.sh run | build | package | test [--sanitize]" >&2
    exit 2
}

# Prints the packages of the arguments that are not installed.
missing_packages() {
    local p
    for p in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != installed ]; then
            echo "$p"
        fi
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            say "missing packages: ${missing[*]}; run this script as root to install them" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# configure DIR TYPE [cmake options...]
configure() {
    local dir=$1 type=$2
    shift 2
    # An existing build tree re-runs CMake by itself when a CMakeLists changes.
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    fi
}

have_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

# Copies files into the working folder, keeping those already there, so that
# the operator's edits and the contestants lists survive.
seed() {
    local src
    for src in "$@"; do
        [ -e "$workdir/$(basename "$src")" ] || cp "$src" "$workdir/"
    done
}

build_station() {
    install_packages "${packages[@]}"
    configure "$root/build" Release -DBUILD_TESTING=OFF
    # The program's target also stages the sample sets and synthesises the
    # sounds beside it.
    cmake --build "$root/build" --parallel "$(nproc)" --target bzukii
}

run_station() {
    build_station
    mkdir -p "$workdir"
    seed "$root"/build/share/bzukii/question_*.csv "$root"/build/share/bzukii/*.wav

    if ! have_display && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        say "no display (DISPLAY and WAYLAND_DISPLAY are empty); run anyway with 'xvfb-run -a -s \"-screen 0 1600x1000x24\" scripts/setup.sh run', or with 'QT_QPA_PLATFORM=vnc:size=1600x1000 scripts/setup.sh run' and a VNC viewer on port 5900" >&2
        exit 1
    fi
    say "starting the station in $workdir"
    cd "$workdir"
    exec "$root/build/app/bzukii"
}

# The package is built apart (build-package/), in Release with every
# hardening flag of Debian's own packages (bindnow too).
package_station() {
    local dir=$root/build-package
    install_packages "${packages[@]}"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    configure "$dir" Release -DBUILD_TESTING=OFF \
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    cmake --build "$dir" --parallel "$(nproc)"
    rm -f "$dir"/bzukii_*.deb
    (cd "$dir" && cpack -G DEB)
    local deb
    deb=$(echo "$dir"/bzukii_*.deb)
    lintian --fail-on error "$deb"
    say "built $deb"
    say "install it with: apt install ./${deb#"$root"/}"
}

run_tests() {
    local dir=$root/build-test options=()
    if [ "${1:-}" = --sanitize ]; then
        dir=$root/build-asan
        options=(-DBZUK_SANITIZE=ON)
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/.ci/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    elif [ -n "${1:-}" ]; then
        usage
    fi

    install_packages "${packages[@]}"
    configure "$dir" Debug "${options[@]}"
    cmake --build "$dir" --parallel "$(nproc)"

    cd "$dir"
    if have_display; then
        ctest --output-on-failure --parallel "$(nproc)"
    else
        xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --parallel "$(nproc)"
    fi
}

case "${1:-}" in
run)
    [ $# -eq 1 ] || usage
    run_station
    ;;
build)
    [ $# -eq 1 ] || usage
    build_station
    ;;
package)
    [ $# -eq 1 ] || usage
    package_station
    ;;
test)
    [ $# -le 2 ] || usage
    shift
    run_tests "$@"
    ;;
*)
    usage
    ;;
esac
