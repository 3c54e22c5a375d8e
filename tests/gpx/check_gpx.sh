#!/usr/bin/env bash
# The GPX documents of gpxtrack against independent tools: xmllint finds
# every document valid by GPX 1.1's rules (gpx11_written_parts.xsd), also
# one cut short by a fatal error; every position equals
# cs2cs's Tokyo to WGS 84 of the same point to 1e-8 degrees; gpsbabel reads
# back every accepted record with the same UTC time and position, in the
# same segments as logtrack's segment flags; gpsbabel and GDAL read the
# waypoints, routes and tracks of the files other programs write with the
# same names, positions and times.
#   check_gpx.sh GPXTRACK LOGTRACK MAKE_DRIVE_LOGS FIXTURE_DIR PCXTRACK
set -euo pipefail
gpxtrack=$(realpath "$1") logtrack=$(realpath "$2") make_drive_logs=$(realpath "$3") fixtures=$(realpath "$4")
pcxtrack=$(realpath "$5")
golden=$(realpath "$(dirname "$0")/../golden/gpxtrack")
schema=$(realpath "$(dirname "$0")/gpx11_written_parts.xsd")
read_back_parts=$(realpath "$(dirname "$0")/read_back_parts.py")
for tool in xmllint cs2cs gpsbabel ogr2ogr python3; do
  command -v $tool >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_drive_logs" --sample sample.nyp

"$gpxtrack" sample.nyp > sample.gpx 2> sample.err
xmllint --noout --schema "$schema" sample.gpx
for f in count_exceeds.log walk.nyp empty.nyp block_texts.nyp two_blocks.nyp; do
  "$gpxtrack" "$fixtures/$f" > cut.gpx 2>/dev/null || true
  xmllint --noout --schema "$schema" cut.gpx
done
grep -q '<trkpt' sample.gpx

# The accepted records, as logtrack writes them.
"$logtrack" sample.nyp 2>/dev/null | tr -d '\r' | grep '^TP' > points.txt
count=$(wc -l < points.txt)
[ "$count" -eq "$(grep -c '<trkpt' sample.gpx)" ] || { echo "point count differs from logtrack's"; exit 1; }

# Forward: records whose binary angles are known exactly (the worked example,
# the window edges), as degrees through cs2cs, equal gpxtrack's positions to 1e-8.
"$gpxtrack" "$fixtures/example.log" 2>/dev/null | sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)".*/\1 \2/p' > known.txt
"$gpxtrack" "$fixtures/windows.nyp" 2>/dev/null | sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)".*/\1 \2/p' >> known.txt
printf '%s\n' "440241195 1600000000" "238609280 1619560488" "572662272 1619560488" \
  "417566240 1431655680" "417566240 1789569600" |
  awk '{ printf "%.12f %.12f\n", $1 / 11930464, $2 / 11930464 }' | cs2cs -d 10 EPSG:4301 EPSG:4326 > expected.txt
paste -d' ' expected.txt known.txt | awk '
  { if ((($1 - $4) ^ 2) ^ 0.5 > 1e-8 || (($2 - $5) ^ 2) ^ 0.5 > 1e-8) { print "cs2cs differs at " NR ": " $0; bad = 1 } }
  END { exit bad + (NR != 5) }'

# Backward over the whole sample: cs2cs from WGS 84 to Tokyo lands within
# 1e-7 degrees (1 cm) of logtrack's DMS position, whose integer digits drop
# up to 3133 units of 1/11930464 arc-second (7.3e-8 degrees); the exact
# comparison is the forward one above.
sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)".*/\1 \2/p' sample.gpx | cs2cs -d 10 EPSG:4326 EPSG:4301 > back_to_tokyo.txt
paste -d' ' back_to_tokyo.txt points.txt | awk '
  function degrees(text,   d, m, s) {
    d = int(text); m = substr(text, index(text, ".") + 1, 2); s = substr(text, index(text, ".") + 3)
    return d + m / 60 + ("0." s) * 100 / 3600
  }
  {
    split($6, f, ","); sub(/,/, "", $5)
    lat = degrees($5); lon = degrees(f[1])
    if ($1 - lat < -1e-7 || $1 - lat > 1e-7 || $2 - lon < -1e-7 || $2 - lon > 1e-7) {
      if (++bad <= 5) print "position " NR " off: " $0
    }
  }
  END { exit bad > 0 }'

# Read back with gpsbabel: times and positions of every point, and segments.
gpsbabel -t -i gpx -f sample.gpx -o unicsv -F babel.csv
tail -n +2 babel.csv | wc -l | grep -qx "$count" || { echo "gpsbabel read another number of points"; exit 1; }
sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)"><time>\([0-9-]*\)T\([0-9:]*\)Z.*/\1 \2 \3 \4/p' sample.gpx > ours.txt
# unicsv prints six decimals.
tail -n +2 babel.csv | tr ',' ' ' | tr -d '\r' | paste -d' ' ours.txt - | awk '
  {
    date = $8; gsub(/\//, "-", date)
    if ((($1 - $6) ^ 2) ^ 0.5 > 1e-6 || (($2 - $7) ^ 2) ^ 0.5 > 1e-6 || $3 != date || $4 != $9) {
      if (++bad <= 5) print "gpsbabel reads point " NR " otherwise: " $0
    }
  }
  END { exit bad > 0 }'
segments_gpx=$(gpsbabel -t -i gpx -f sample.gpx -o gpx -F - | grep -c '<trkseg>')
segments_flags=$(grep -c ',1$' points.txt)
[ "$segments_gpx" -eq "$segments_flags" ] || { echo "segments: gpsbabel $segments_gpx, logtrack flags $segments_flags"; exit 1; }
# Every text-format golden input, fatal ones too, gives a well-formed document.
documents=0
for input in "$golden"/*.in "$golden"/*.txt "$golden"/*.pcx; do
  "$gpxtrack" - < "$input" > golden_input.gpx 2>/dev/null || true
  [ -s golden_input.gpx ] || continue
  xmllint --noout --schema "$schema" golden_input.gpx 2>/dev/null || { echo "not valid GPX 1.1: $input"; exit 1; }
  documents=$((documents + 1))
done
[ "$documents" -ge 10 ] || { echo "only $documents documents from the golden inputs"; exit 1; }

# Track text back to GPX: logtrack's own text, read at its +09:00, gives the
# same points, times and segments as the drive log itself, positions within
# the 7.3e-8 degrees that logtrack's DMS digits drop.
"$logtrack" sample.nyp 2>/dev/null > sample.txt
"$gpxtrack" --time-zone=+09:00 sample.txt > from_text.gpx 2>/dev/null
xmllint --noout --schema "$schema" from_text.gpx
# Standard input gives the same document, but for the track's name.
"$gpxtrack" --time-zone=+09:00 - < sample.txt 2>/dev/null | sed 's|<name>-</name>|<name>sample.txt</name>|' |
  cmp -s - from_text.gpx || { echo "track text from standard input differs"; exit 1; }
[ "$(grep -c '<trkseg>' from_text.gpx)" -eq "$segments_flags" ] || { echo "track text: other segments"; exit 1; }
sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)"><time>\([^<]*\)<.*/\1 \2 \3/p' from_text.gpx > text_points.txt
sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)"><time>\([^<]*\)<.*/\1 \2 \3/p' sample.gpx | paste -d' ' - text_points.txt | awk '
  {
    if ((($1 - $4) ^ 2) ^ 0.5 > 1e-7 || (($2 - $5) ^ 2) ^ 0.5 > 1e-7 || $3 != $6) {
      if (++bad <= 5) print "track text point " NR " differs: " $0
    }
  }
  END { exit bad + (NR != '"$count"') }'

# A datum of the file's own, with made-up parameters: the positions cs2cs
# gives for the same ellipsoid and shift, to 1e-8 degrees.
printf 'Datum,Made up,Made-up ellipsoid,-120.5,0.123456,-101.5,-52.25,130.75\r\n' > own_datum.txt
awk 'BEGIN { for (i = 0; i < 50; i++) printf "TP,D, %12.7f, %14.7f,07/04/2004,10:%02d:%02d,%d\r\n", -60 + i * 2.4, -170 + i * 6.9, i / 60, i % 60, i == 0 }' >> own_datum.txt
"$gpxtrack" own_datum.txt 2>/dev/null | sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)".*/\1 \2/p' > own_datum_ours.txt
a=$(awk 'BEGIN { printf "%.10f", 6378137 + 120.5 }')
f=$(awk 'BEGIN { printf "%.17g", 1 / 298.257223563 - 0.123456e-4 }')
tr -d '\r' < own_datum.txt | awk -F', *' '/^TP/ { print $4, $3 }' |
  cs2cs -f %.10f +proj=longlat +a="$a" +f="$f" +towgs84=-101.5,-52.25,130.75 +to +proj=longlat +datum=WGS84 |
  paste -d' ' own_datum_ours.txt - | awk '
  {
    if ((($1 - $4) ^ 2) ^ 0.5 > 1e-8 || (($2 - $3) ^ 2) ^ 0.5 > 1e-8) { if (++bad <= 5) print "own datum differs from cs2cs at " NR ": " $0 }
  }
  END { exit bad + (NR != 50) }'

# PCX5 back to GPX: pcxtrack's file of a track text, in each notation and on
# both of its datums, read at pcxtrack's +09:00, gives the track text's own
# times and its positions within the notation's last digit (DMS: 0.001
# second, 2.8e-7 degrees).
tr -d '\r' < sample.txt | awk -F', *' '
  function degrees(text,   d, m, s) {
    d = int(text); m = substr(text, index(text, ".") + 1, 2); s = substr(text, index(text, ".") + 3)
    return d + m / 60 + ("0." s) * 100 / 3600
  }
  /^TP/ {
    lat = degrees($3); lon = degrees($4)
    stamp = $5 "," $6 "," $7
    printf "TP,D, %12.7f, %14.7f,%s\r\n", lat, lon, stamp > "sample_d.txt"
    printf "TP,DM, %12.7f, %14.7f,%s\r\n", int(lat) + (lat - int(lat)) * 0.6, int(lon) + (lon - int(lon)) * 0.6, stamp > "sample_dm.txt"
  }'
for datum in 'Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664' 'Datum,WGS84,WGS 84,0,0,0,0,0'; do
  for mode in d dm dms; do
    if [ $mode = dms ]; then tail -n +2 sample.txt > body.txt; else cp sample_$mode.txt body.txt; fi
    { printf '%s\r\n' "$datum"; cat body.txt; } > notation.txt
    "$pcxtrack" < notation.txt > notation.pcx
    "$gpxtrack" notation.txt 2>/dev/null | sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)"><time>\([^<]*\)<.*/\1 \2 \3/p' > want.txt
    "$gpxtrack" --time-zone=+09:00 notation.pcx > notation.gpx 2>/dev/null
    xmllint --noout --schema "$schema" notation.gpx
    sed -n 's/.*lat="\([^"]*\)" lon="\([^"]*\)"><time>\([^<]*\)<.*/\1 \2 \3/p' notation.gpx | paste -d' ' want.txt - | awk -v what="$mode ${datum%%,*}" '
      {
        if ((($1 - $4) ^ 2) ^ 0.5 > 3e-7 || (($2 - $5) ^ 2) ^ 0.5 > 3e-7 || $3 != $6) {
          if (++bad <= 5) print "PCX5 " what " point " NR " differs: " $0
        }
      }
      END { exit bad + (NR != '"$count"') }'
  done
done
gpsbabel -t -i gpx -f notation.gpx -o unicsv -F babel_pcx5.csv
[ "$(tail -n +2 babel_pcx5.csv | wc -l)" -eq "$count" ] || { echo "gpsbabel read another number of PCX5 points"; exit 1; }

# Waypoints, routes and tracks as other programs write them, read by name
# (a file out of GPX's order is read once for each part).
for input in "$golden"/*.txt "$golden"/*.pcx; do
  "$gpxtrack" "$input" > parts.gpx 2>/dev/null || continue
  xmllint --noout --schema "$schema" parts.gpx 2>/dev/null || { echo "not valid GPX 1.1: $input"; exit 1; }
  grep -q '<wpt\|<rte' parts.gpx || continue
  python3 "$read_back_parts" parts.gpx
done

echo "GPX checks passed: $count points, $segments_flags segments, track text, own datum and PCX5"
