#!/usr/bin/env bash
# gpxtrack's KML, GeoJSON and CSV against outside readers, for the sample
# drive log, its track text, its PCX5 file, a log with Japanese block texts
# and a file whose name holds a comma and a quote: GDAL's drivers read the
# GPX's segments, tracks and points with their positions, times and names
# (check_formats.py); xmllint finds the KML well-formed; togeojson reads
# the same track positions from the KML as from the GPX, and check-geojson
# finds nothing wrong with the GeoJSON (read_with_node.mjs); the trip
# summary's distances are PROJ's geod over the GPX's points (check_summary.py);
# fastkml, shapely, GDAL's LIBKML driver, gpsbabel and togeojson find styles,
# per-point times, valid geometries of one dimensionality (check_readers.py).
# The web tools' part runs where NODE_MODULES is given: in the test suite's
# build, whose page build installs them first.
#   check_formats.sh GPXTRACK LOGTRACK PCXTRACK MAKE_DRIVE_LOGS FIXTURE_DIR [NODE_MODULES]
set -euo pipefail
gpxtrack=$(realpath "$1") logtrack=$(realpath "$2") pcxtrack=$(realpath "$3") make_drive_logs=$(realpath "$4")
fixtures=$(realpath "$5") node_modules=${6:-}
here=$(realpath "$(dirname "$0")")
# CI installs every reader (scripts/install-deps.sh): there a missing one is a failure.
for tool in ogrinfo xmllint python3 geod; do
  command -v $tool >/dev/null && continue
  [ -z "${CI:-}" ] || { echo "$tool missing in CI"; exit 1; }
  echo "$tool missing: skipped"
  exit 77
done
if [ -n "$node_modules" ]; then
  if [ ! -d "$node_modules/@tmcw/togeojson" ] || ! command -v node >/dev/null; then
    [ -z "${CI:-}" ] || { echo "node or the page's npm packages missing in CI"; exit 1; }
    echo "node or the page's npm packages (web/build.sh installs them) missing: skipped"
    exit 77
  fi
  node_modules=$(realpath "$node_modules")
fi
# The readers that were wrong about the KML and GeoJSON (check_readers.py):
# gpsbabel, GDAL's ogr2ogr and a Python with fastkml and shapely (Debian's,
# where another python3 comes first on the PATH).
readers_python=
find_readers() {
  local python
  for python in python3 /usr/bin/python3; do
    if command -v "$python" >/dev/null && "$python" -c 'import fastkml, shapely' 2>/dev/null; then
      readers_python=$python
      break
    fi
  done
  if [ -z "$readers_python" ] || ! command -v gpsbabel >/dev/null || ! command -v ogr2ogr >/dev/null; then
    [ -z "${CI:-}" ] || { echo "gpsbabel, ogr2ogr, fastkml or shapely missing in CI"; exit 1; }
    echo "gpsbabel, ogr2ogr, fastkml or shapely missing: skipped"
    exit 77
  fi
}
find_readers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_drive_logs" --sample sample.nyp
"$logtrack" sample.nyp > sample.txt 2>/dev/null
"$pcxtrack" < sample.txt > sample.pcx
cp "$fixtures/block_texts.nyp" .
cp sample.txt 'name, with "quote".txt'

python3 "$here/check_formats.py" "$gpxtrack" sample.nyp block_texts.nyp
python3 "$here/check_formats.py" "$gpxtrack" --time-zone=+09:00 sample.txt 'name, with "quote".txt'
python3 "$here/check_formats.py" "$gpxtrack" sample.pcx
# The trip summary's distances and times against geod -I over the GPX.
python3 "$here/check_summary.py" "$gpxtrack" sample.nyp block_texts.nyp sample.pcx
python3 "$here/check_summary.py" "$gpxtrack" --time-zone=+09:00 sample.txt
# More points than a batch holds, as a drive log and as its track text: the steps measured on the pipeline's threads.
cp "$fixtures/several_batches.nyp" .
"$logtrack" several_batches.nyp > several_batches.txt 2>/dev/null
python3 "$here/check_summary.py" "$gpxtrack" several_batches.nyp
python3 "$here/check_summary.py" "$gpxtrack" --time-zone=+09:00 several_batches.txt
for input in sample.nyp block_texts.nyp sample.txt sample.pcx; do
  for format in gpx kml geojson; do "$gpxtrack" --format=$format "$input" > "$input.$format" 2>/dev/null; done
  xmllint --noout "$input.kml"
  [ -z "$node_modules" ] || node "$here/read_with_node.mjs" "$node_modules" "$input.gpx" "$input.kml" "$input.geojson"
done
python3 "$here/check_spreadsheets.py" "$gpxtrack" sample.txt sample.pcx
# The readers, on the sample and on inputs that each showed a fault: segments of
# one point (gaps.log), a track across the antimeridian with uneven time steps,
# and a PCX5 file where only some points have an altitude.
check_readers() {
  local golden=$here/../golden/gpxtrack togeojson=()
  [ -z "$node_modules" ] || togeojson=("--togeojson=$here/kml_with_togeojson.mjs,$node_modules")
  cp "$fixtures/gaps.log" .
  python3 "$here/check_formats.py" "$gpxtrack" gaps.log "$golden/antimeridian.txt" "$golden/partial_altitudes.pcx"
  # fastkml warns that lxml is missing, which it does without.
  "$readers_python" -W ignore "$here/check_readers.py" "$gpxtrack" "${togeojson[@]}" sample.nyp block_texts.nyp \
    sample.pcx gaps.log "$golden/antimeridian.txt" "$golden/partial_altitudes.pcx" \
    "$golden/pcx5_waypoints_and_routes.pcx"
  "$readers_python" -W ignore "$here/check_readers.py" "$gpxtrack" --time-zone=+09:00 "${togeojson[@]}" sample.txt
}
check_readers
echo "every format reads back as the GPX"
