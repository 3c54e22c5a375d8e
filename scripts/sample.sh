#!/usr/bin/env bash
# Runs the whole pipeline on the bundled sample drive and shows a little of
# each program's output. Called by the build's "sample" target.
#   scripts/sample.sh BUILD_DIR
set -euo pipefail
build=$1
out=$build/sample
mkdir -p "$out"
"$build/tests/fixtures/make_drive_logs" --sample "$out/kyoto_drive.nyp"
cd "$out"

echo "== logtrack kyoto_drive.nyp > kyoto_drive.txt"
"$build/logtrack/logtrack" kyoto_drive.nyp > kyoto_drive.txt
head -n 4 kyoto_drive.txt
echo "... $(wc -l < kyoto_drive.txt) lines in $out/kyoto_drive.txt"

echo
echo "== logtrack kyoto_drive.nyp | unitlist > kyoto_drive.units"
status=0
"$build/logtrack/logtrack" kyoto_drive.nyp 2>/dev/null | "$build/unitlist/unitlist" > kyoto_drive.units || status=$?
head -n 3 kyoto_drive.units
echo "... $(wc -l < kyoto_drive.units) lines, exit status $status (2: the 750-point limit stopped it)"

echo
echo "== logtrack kyoto_drive.nyp | pcxtrack > kyoto_drive.pcx"
"$build/logtrack/logtrack" kyoto_drive.nyp 2>/dev/null | "$build/pcxtrack/pcxtrack" > kyoto_drive.pcx
sed -n '9,13p' kyoto_drive.pcx
echo "... $(wc -l < kyoto_drive.pcx) lines in $out/kyoto_drive.pcx"

echo
echo "== logtrack kyoto_drive.nyp | dmslist > kyoto_drive.lst"
"$build/logtrack/logtrack" kyoto_drive.nyp 2>/dev/null | "$build/dmslist/dmslist" > kyoto_drive.lst
head -n 3 kyoto_drive.lst
echo "... $(wc -l < kyoto_drive.lst) lines in $out/kyoto_drive.lst"

if [ -x "$build/gpxtrack/gpxtrack" ]; then
  echo
  echo "== gpxtrack kyoto_drive.nyp > kyoto_drive.gpx"
  "$build/gpxtrack/gpxtrack" kyoto_drive.nyp 2>/dev/null > kyoto_drive.gpx
  sed -n '3,7p' kyoto_drive.gpx
  echo "... $(grep -c '<trkpt' kyoto_drive.gpx) points on WGS 84 in $out/kyoto_drive.gpx"
else
  echo
  echo "(gpxtrack not built: PROJ is missing; scripts/install-deps.sh installs it)"
fi
