#!/usr/bin/env bash
# A program whose reader goes away (| head) writes the messages it had so
# far, whole lines, and ends as a filter on a closed pipe ends: by SIGPIPE,
# with no message of its own.
# Here gpxtrack, on track text of far more than a pipe holds with a bad
# line now and then.
#   tests/scripts/closed_pipe.sh GPXTRACK
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/closed_pipe.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN {
  printf "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
  for (i = 0; i < 50000; i++) {
    if (i % 97 == 0) printf "not a track point line %d\r\n", i
    printf "TP,D,   35.%07d,    135.%07d,03/26/1998,%02d:%02d:%02d,0\r\n", i, i, int(i / 3600) % 24, int(i / 60) % 60, i % 60
  }
}' > "$work/track.txt"
run() { "$1" "$work/track.txt"; }
run "$1" > /dev/null 2> "$work/whole.err"
run "$1" 2> "$work/cut.err" | head -c 1 > /dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || { echo "exit status $status, not 141 (SIGPIPE)"; exit 1; }
size=$(wc -c < "$work/cut.err")
[ "$size" -gt 0 ] || { echo "no messages at all"; exit 1; }
cmp -s -n "$size" "$work/cut.err" "$work/whole.err" || { echo "the messages differ from a whole run's"; exit 1; }
[ "$(tail -c 2 "$work/cut.err" | od -An -c | tr -d ' ')" = '\r\n' ] || { echo "the last message is cut"; exit 1; }
grep -q "can't write output" "$work/cut.err" && { echo "a closed pipe reported as a failed write"; exit 1; }
echo "ended by SIGPIPE after $(wc -l < "$work/cut.err") whole message lines"
