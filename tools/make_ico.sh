#!/usr/bin/env bash
# Builds resources/bzukii.ico, the program's Windows icon, from the drawings of
# the window icon: 16 px from icons/app16.svg (drawn for that size), 32 and
# 48 px from icons/app.svg, all 32-bit colour with alpha.
# Needs rsvg-convert (Debian: librsvg2-bin; ImageMagick's own SVG reader
# cannot draw these files) and ImageMagick's convert.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons=$root/resources/icons
out=$root/resources/bzukii.ico

for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "make_ico.sh: $tool is missing (apt-get install librsvg2-bin imagemagick)" >&2
        exit 1
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rsvg-convert -w 16 -h 16 "$icons/app16.svg" -o "$tmp/16.png"
rsvg-convert -w 32 -h 32 "$icons/app.svg" -o "$tmp/32.png"
rsvg-convert -w 48 -h 48 "$icons/app.svg" -o "$tmp/48.png"
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" -alpha on -depth 8 "$tmp/bzukii.ico"
mv "$tmp/bzukii.ico" "$out"
echo "wrote $out"
