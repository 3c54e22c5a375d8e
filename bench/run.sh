#!/usr/bin/env bash
# The benchmark: every program and two baselines (wc -l on the program's
# input, or for logtrack on the track text it writes, and cat INPUT >
# /dev/null) on the same inputs in one run, several times each. Prints the
# median time, the ratio to wc -l, points per second and peak memory.
#   bench/run.sh [RUNS]              measure
#   bench/run.sh --checksums FILE    write the outputs' checksums to FILE
#   bench/run.sh --verify FILE       compare the outputs' checksums with FILE
# POINTS (environment) sets the input size, 10 million by default; ONLY, a
# grep pattern, measures only the cases whose names match it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=measure
runs=5
case ${1:-} in
  --checksums) mode=checksums; sums=$2 ;;
  --verify) mode=verify; sums=$2 ;;
  "") ;;
  *) runs=$1 ;;
esac
points=${POINTS:-10000000}

command -v /usr/bin/time >/dev/null || { echo "bench/run.sh needs /usr/bin/time (Debian package time)" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=build/release
data=$build/bench/data-$points
if [ ! -f "$data/done" ] || [ ! -f "$data/many_blocks.nyp" ] || [ ! -f "$data/track_dms_short.txt" ]; then
  mkdir -p "$data"
  echo "writing benchmark inputs ($points points) to $data" >&2
  "$build/bench/make_bench_inputs" "$data" "$points"
  "$build/logtrack/logtrack" "$data/drive.nyp" > "$data/drive.txt" 2>/dev/null
  touch "$data/done"
fi
if [ -x "$build/gpxtrack/gpxtrack" ] && [ ! -f "$data/drive.gpx" ]; then
  "$build/gpxtrack/gpxtrack" "$data/drive.nyp" > "$data/drive.gpx" 2>/dev/null
fi
# PCX5 for gpxtrack, as pcxtrack writes it.
[ -f "$data/track_dms.pcx" ] || "$build/pcxtrack/pcxtrack" < "$data/track_dms.txt" > "$data/track_dms.pcx"


# name|command|input file for wc -l and cat
cases=(
  "logtrack drive.nyp|$build/logtrack/logtrack $data/drive.nyp|$data/drive.txt"
  "pcxtrack D|$build/pcxtrack/pcxtrack < $data/track_d.txt|$data/track_d.txt"
  "pcxtrack DM|$build/pcxtrack/pcxtrack < $data/track_dm.txt|$data/track_dm.txt"
  "pcxtrack DMS|$build/pcxtrack/pcxtrack < $data/track_dms.txt|$data/track_dms.txt"
  "dmslist DMS|$build/dmslist/dmslist < $data/track_dms.txt|$data/track_dms.txt"
  "unitlist D|$build/unitlist/unitlist < $data/track_d.txt|$data/track_d.txt"
  "unitlist DM|$build/unitlist/unitlist < $data/track_dm.txt|$data/track_dm.txt"
  "unitlist DMS|$build/unitlist/unitlist < $data/track_dms.txt|$data/track_dms.txt"
)
# The same points as a receiver writes them: few digits, no segment flag.
for notation in d dms; do
  short=$data/track_${notation}_short.txt
  cases+=("pcxtrack ${notation^^} short|$build/pcxtrack/pcxtrack < $short|$short")
  [ $notation = dms ] && cases+=("dmslist DMS short|$build/dmslist/dmslist < $short|$short")
  cases+=("unitlist ${notation^^} short|$build/unitlist/unitlist < $short|$short")
done
# A million empty blocks: seeks and summary lines, with standard error in a file.
cases+=("logtrack many blocks|$build/logtrack/logtrack $data/many_blocks.nyp 2>$data/many_blocks.err|$data/many_blocks.nyp")
[ -x "$build/gpxtrack/gpxtrack" ] && cases+=("gpxtrack drive.nyp|$build/gpxtrack/gpxtrack $data/drive.nyp|$data/drive.gpx")
# The stops table of the same log, against the GPX it would write, as the document's case is.
[ -x "$build/gpxtrack/gpxtrack" ] && cases+=("gpxtrack --stops drive.nyp|$build/gpxtrack/gpxtrack --stops $data/drive.nyp|$data/drive.gpx")
# The trip table of the same log, its geodesics measured on threads of their own, against the same GPX.
[ -x "$build/gpxtrack/gpxtrack" ] && cases+=("gpxtrack --summary drive.nyp|$build/gpxtrack/gpxtrack --summary $data/drive.nyp|$data/drive.gpx")
if [ -x "$build/gpxtrack/gpxtrack" ]; then
  for notation in d dm dms; do
    cases+=("gpxtrack track ${notation^^}|$build/gpxtrack/gpxtrack $data/track_$notation.txt|$data/track_$notation.txt")
  done
  cases+=("gpxtrack PCX5 DMS|$build/gpxtrack/gpxtrack $data/track_dms.pcx|$data/track_dms.pcx")
  # The other documents from the same reading, against wc -l of the input as GPX's text cases are.
  for format in kml geojson csv; do
    cases+=("gpxtrack DMS $format|$build/gpxtrack/gpxtrack --format=$format $data/track_dms.txt|$data/track_dms.txt")
  done
  cases+=("gpxtrack DMS summary|$build/gpxtrack/gpxtrack --summary $data/track_dms.txt|$data/track_dms.txt")
  for notation in d dms; do
    short=$data/track_${notation}_short.txt
    cases+=("gpxtrack track ${notation^^} short|$build/gpxtrack/gpxtrack $short|$short")
  done
fi

if [ "$mode" != measure ]; then
  actual=$(mktemp)
  for c in "${cases[@]}"; do
    IFS='|' read -r name command input <<<"$c"
    out_sum=$(bash -c "$command 2>$actual.err | sha256sum" | cut -d' ' -f1)
    err_sum=$(sha256sum < "$actual.err" | cut -d' ' -f1)
    echo "$out_sum $err_sum  $name ($points points)" >> "$actual"
  done
  if [ "$mode" = checksums ]; then
    mv "$actual" "$sums"
    cat "$sums"
  else
    # Every output recorded in the file must be there unchanged; newer programs may add lines.
    missing=$(grep -v -x -F -f "$actual" "$sums" || true)
    if [ -n "$missing" ]; then
      echo "outputs that changed:"
      echo "$missing"
      rm -f "$actual" "$actual.err"
      exit 1
    fi
    echo "all outputs recorded in $sums are byte-identical"
    rm -f "$actual"
  fi
  rm -f "$actual.err"
  exit 0
fi

wall_microseconds() {  # of one run of a shell command
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

median_seconds() {  # of the microsecond counts on standard input
  sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]/1e6}'
}

if [ -n "${ONLY:-}" ]; then
  chosen=()
  for c in "${cases[@]}"; do grep -q -- "${ONLY}" <<<"${c%%|*}" && chosen+=("$c"); done
  cases=("${chosen[@]}")
fi

printf '%-16s %9s %9s %9s %7s %14s %10s\n' program median_s wc_l_s cat_s ratio points_per_s peak_KiB
for c in "${cases[@]}"; do
  IFS='|' read -r name command input <<<"$c"
  cat "$input" > /dev/null  # into the page cache
  # The program and its baselines take turns, so that a machine whose speed
  # drifts (a shared host) slows them alike.
  program_times=() wc_times=() cat_times=()
  for _ in $(seq "$runs"); do
    program_times+=("$(wall_microseconds "$command > /dev/null")")
    wc_times+=("$(wall_microseconds "wc -l < $input")")
    cat_times+=("$(wall_microseconds "cat $input > /dev/null")")
  done
  t=$(printf '%s\n' "${program_times[@]}" | median_seconds)
  w=$(printf '%s\n' "${wc_times[@]}" | median_seconds)
  k=$(printf '%s\n' "${cat_times[@]}" | median_seconds)
  rss=$( { /usr/bin/time -f '%M' bash -c "exec $command > /dev/null 2>/dev/null" || true; } 2>&1 | tail -n 1)
  lines=$(( $(wc -l < "$input") - 1 ))
  case $name in
    unitlist*) lines=750 ;;
    gpxtrack*.nyp) lines=$(grep -c '<trkpt' "$input") ;;
    *blocks) lines=1000000 ;;  # blocks, not points
  esac
  awk -v n="$name" -v t="$t" -v w="$w" -v k="$k" -v p="$lines" -v r="$rss" \
    'BEGIN {printf "%-16s %9.3f %9.3f %9.3f %7.1f %14.0f %10d\n", n, t, w, k, t / w, p / t, r}'
done
