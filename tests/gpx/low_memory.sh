#!/usr/bin/env bash
# gpxtrack under a ulimit -v that holds its start but not its worker
# batches converts a large text file in place, whole; under one that does not
# even hold its start it says so and exits 1, not with an abort.
#   tests/gpx/low_memory.sh GPXTRACK
set -euo pipefail
gpxtrack=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/low_memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
points() {
  awk -v n="$1" 'BEGIN {
    printf "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
    for (i = 0; i < n; i++)
      printf "TP,D,   35.%07d,    135.%07d,03/26/1998,%02d:%02d:%02d,%d\r\n", i, i, int(i / 3600) % 24, int(i / 60) % 60, i % 60, i % 1000 == 0
  }'
}
points 10 > "$work/small.txt"
points 20000 > "$work/large.txt"
"$gpxtrack" "$work/large.txt" > "$work/expected.gpx" 2> "$work/expected.err"

# The smallest limit, to a mebibyte, under which a few points convert.
low=8192 high=1048576
if ! (ulimit -v $high; "$gpxtrack" "$work/small.txt" > /dev/null 2>&1); then
  # A sanitizer's build reserves far more address space than it uses.
  echo "skipped: gpxtrack does not start even under ulimit -v $high KiB (a sanitizer build?)"
  exit 77
fi
while [ $((high - low)) -gt 1024 ]; do
  middle=$(((low + high) / 2))
  if (ulimit -v $middle; "$gpxtrack" "$work/small.txt" > /dev/null 2>&1); then high=$middle; else low=$middle; fi
done
echo "a few points convert under ulimit -v $high KiB"

# A mebibyte more holds no second batch of points (a batch takes more).
status=0
(ulimit -v $((high + 1024)); "$gpxtrack" "$work/large.txt" > "$work/large.gpx" 2> "$work/large.err") || status=$?
[ "$status" -eq 0 ] || { echo "the large file under $((high + 1024)) KiB: exit status $status"; cat "$work/large.err"; exit 1; }
cmp -s "$work/large.gpx" "$work/expected.gpx" || { echo "the large file under a tight limit gives another document"; exit 1; }

# Too little for the start (the limit just below, under which the few
# points did not convert): a message and exit status 1.
status=0
(ulimit -v $low; "$gpxtrack" "$work/small.txt" > /dev/null 2> "$work/small.err") || status=$?
if [ "$status" -ne 1 ]; then
  echo "too little memory for a start: exit status $status, not 1"
  cat "$work/small.err"
  exit 1
fi
echo "under $low KiB: $(tail -n 1 "$work/small.err" | tr -d '\r')"
