#!/usr/bin/env bash
# The ranking's PDF as a Windows build writes it, read by a PDF reader of
# this machine (poppler's): no syntax error anywhere, its title and its
# text as written.
#   checkpdf.sh RUN PROGRAM     RUN starts PROGRAM under Wine
set -euo pipefail
run=$1 program=$2
for tool in pdfinfo pdftotext; do
    command -v "$tool" >/dev/null || { echo "$tool (poppler-utils) is not installed"; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The system's own platform: the offscreen one has no fonts on Windows.
"$run" "$program" --write-pdf "Z:${dir//\//\\}\\poradie.pdf"
pdf=$dir/poradie.pdf
[ -s "$pdf" ] || { echo "no PDF written"; exit 1; }

status=0
info=$(pdfinfo "$pdf" 2>"$dir/info.err") || status=1
text=$(pdftotext -layout -enc UTF-8 "$pdf" - 2>"$dir/text.err") || status=1
if [ -s "$dir/info.err" ] || [ -s "$dir/text.err" ]; then
    echo "the reader found faults:"
    sort -u "$dir/info.err" "$dir/text.err"
    status=1
fi
grep -qx 'Title: *Poradie súťažiacich' <<<"$info" || { echo "no title: $info"; status=1; }
grep -q 'Creator: *Bzuk 2' <<<"$info" || { echo "no creator: $info"; status=1; }
grep -q '1\. *Ján Novák' <<<"$text" || { echo "no ranking: $text"; status=1; }
[ $status -eq 0 ] && echo "the PDF reads cleanly"
exit $status
