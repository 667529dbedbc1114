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
#   scripts/setup.sh windows      installs what is missing, unpacks the Qt
#                                 kit for Windows and cross-builds the station
#                                 (Release, build-windows/): its folder, the
#                                 zip and the installer
#   scripts/setup.sh test         installs what is missing, builds (Debug,
#                                 build-test/) and runs every test, then the
#                                 Windows build's tests under Wine
#   scripts/setup.sh test --sanitize
#                                 the Linux tests with AddressSanitizer,
#                                 LeakSanitizer and UBSan (build-asan/)
#   scripts/setup.sh test --windows
#                                 only the Windows build and its Wine tests
#   scripts/setup.sh packages     prints the Debian packages that building,
#                                 running and testing need, one a line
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
# fault tests inject failing system calls and kills with strace; the
# ranking's tests read its PDF back with pdftotext (poppler-utils). The
# projector's test plugs screens in through Qt's private Gui headers
# (qt6-base-private-dev).
packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-multimedia-dev qt6-svg-dev
    libqt6svg6 qt6-qpa-plugins libgl-dev libxtst-dev libx11-dev
    qt6-translations-l10n fonts-liberation
    xvfb xauth openbox socat python3 strace poppler-utils
    dpkg-dev file lintian appstream desktop-file-utils
)

# The Windows build: Debian's MinGW-w64 (posix threads, as the Qt kit was
# built), Wine to run its tests, NSIS for the installer, and xz for the kit.
# The kit is Qt for Windows, cross-built from Qt's sources (shared/winkit).
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    wine wine64 nsis xz-utils
)

say() { echo "setup: $*"; }

usage() {
    echo "usage: scripts/setup.sh run | build | package | windows | test [--sanitize | --windows] | packages" >&2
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
        # What the build reads, told by CMake's file API for the package
        # check of the tests (scripts/checkpackages.py); CMake answers only
        # a query that is there when it starts.
        mkdir -p "$dir/.cmake/api/v1/query/client-bzukii"
        echo '{"requests": [{"kind": "codemodel", "version": 2}, {"kind": "toolchains", "version": 1}]}' \
            >"$dir/.cmake/api/v1/query/client-bzukii/query.json"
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

# The Qt kit for Windows: $BZUK_WINKIT (its folder or the archive itself),
# else the shared folder beside the repository, else the workplace's.
find_winkit() {
    local place
    for place in "${BZUK_WINKIT:-}" "$root/../shared/winkit" /work/shared/winkit; do
        [ -n "$place" ] || continue
        if [ -f "$place" ]; then
            echo "$place"
            return 0
        fi
        if [ -f "$place/qt-6.8.0-win64-mingw.tar.xz" ]; then
            echo "$place/qt-6.8.0-win64-mingw.tar.xz"
            return 0
        fi
        if [ -n "${BZUK_WINKIT:-}" ] && [ "$place" = "$BZUK_WINKIT" ]; then
            break
        fi
    done
    say "no Qt kit for Windows (qt-6.8.0-win64-mingw.tar.xz) in \$BZUK_WINKIT, $root/../shared/winkit or /work/shared/winkit" >&2
    exit 1
}

# Unpacks the kit into the user's cache, once per archive, and prints where.
unpack_winkit() {
    local archive cache key dir tmp
    archive=$(find_winkit)
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/bzukii
    key=$(sha256sum "$archive" | cut -c1-16)
    dir=$cache/winkit-$key
    if [ ! -f "$dir/.unpacked" ]; then
        say "unpacking $archive into $dir" >&2
        mkdir -p "$cache"
        rm -rf "$dir"
        tmp=$(mktemp -d "$cache/.unpack-XXXXXX")
        tar -C "$tmp" -xJf "$archive"
        mv "$tmp/qt6-win" "$dir"
        rmdir "$tmp"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

build_windows() {
    local dir=$root/build-windows kit
    install_packages "${packages[@]}" "${windows_packages[@]}"
    kit=$(unpack_winkit)
    # A tree configured with another kit starts afresh.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^QT_HOST_PATH:[A-Z]*=$kit/host\$" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    # Qt's own Slovak texts come from Debian's translations: the kit has none.
    configure "$dir" Release \
        "-DCMAKE_TOOLCHAIN_FILE=$kit/mingw/lib/cmake/Qt6/qt.toolchain.cmake" \
        "-DQT_HOST_PATH=$kit/host" \
        -DBZUK_QT_TRANSLATIONS=/usr/share/qt6/translations
    cmake --build "$dir" --parallel "$(nproc)"
    cmake --build "$dir" --target winzip wininstaller
    say "built $dir/bzukii.exe"
    say "zip: $(echo "$dir"/bzukii-*-win64.zip)"
    say "installer: $(echo "$dir"/bzukii-*-win64-setup.exe)"
}

# Wine draws the windows of the Windows tests on an X server.
run_windows_tests() {
    build_windows
    cd "$root/build-windows"
    if have_display; then
        ctest --output-on-failure --parallel "$(nproc)"
    else
        xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --parallel "$(nproc)"
    fi
}

run_tests() {
    local dir=$root/build-test options=()
    if [ "${1:-}" = --windows ]; then
        run_windows_tests
        return
    fi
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

    (
        cd "$dir"
        if have_display; then
            ctest --output-on-failure --parallel "$(nproc)"
        else
            xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure --parallel "$(nproc)"
        fi
    )
    # The plain test run goes on with the Windows build.
    if [ -z "${1:-}" ]; then
        run_windows_tests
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
windows)
    [ $# -eq 1 ] || usage
    build_windows
    ;;
test)
    [ $# -le 2 ] || usage
    shift
    run_tests "$@"
    ;;
packages)
    # The test build checks against this list that it reads nothing else
    # (scripts/checkpackages.py).
    [ $# -eq 1 ] || usage
    printf '%s\n' "${packages[@]}"
    ;;
*)
    usage
    ;;
esac
