#!/usr/bin/env bash
# Installs the release build into a temporary DESTDIR, runs the installed
# programs on the sample and compares their output with the build tree's,
# builds the Debian package and lists it, and renders the manual pages.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
bin=$work/root/usr/bin
for page in logtrack pcxtrack dmslist unitlist gpxtrack; do
  test -f "$work/root/usr/share/man/man1/$page.1"
  out=$(groff -man -ww -z "$work/root/usr/share/man/man1/$page.1" 2>&1)
  [ -z "$out" ] || { echo "$page.1: $out" >&2; exit 1; }
done
test -f "$work/root/usr/share/doc/drivelog-tracks/README.md"
test -f "$work/root/usr/share/doc/drivelog-tracks/formats.md"

"$build/tests/fixtures/make_drive_logs" --sample "$work/sample.nyp"
cd "$work"
for tree in build installed; do
  if [ $tree = build ]; then
    lt=$build/logtrack/logtrack pt=$build/pcxtrack/pcxtrack dl=$build/dmslist/dmslist ul=$build/unitlist/unitlist
    gt=$build/gpxtrack/gpxtrack
  else
    lt=$bin/logtrack pt=$bin/pcxtrack dl=$bin/dmslist ul=$bin/unitlist gt=$bin/gpxtrack
  fi
  "$gt" sample.nyp > $tree.gpx 2>> $tree.err
  "$lt" sample.nyp > $tree.txt 2> $tree.err
  "$pt" < $tree.txt > $tree.pcx
  "$dl" < $tree.txt > $tree.lst
  "$ul" < $tree.txt > $tree.units 2>> $tree.err || [ $? -eq 2 ]
done
for kind in txt err pcx lst units gpx; do
  cmp build.$kind installed.$kind
done
echo "installed programs give the build tree's output on the sample"

cd "$build"
rm -f drivelog-tracks_*.deb
cpack >/dev/null
deb=$(ls drivelog-tracks_*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
