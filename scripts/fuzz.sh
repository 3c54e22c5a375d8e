#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while on a corpus seeded
# from the committed corpus, the drive-log fixtures and the golden inputs.
# Fails on any crash, sanitizer report, leak, timeout or memory blow-up.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(logtrack_fuzz pcxtrack_fuzz unitlist_fuzz dmslist_fuzz gpxtrack_fuzz number_text_fuzz)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
build=build/fuzz
fixtures=$build/tests/fixtures/drive_logs

for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  case $target in
    logtrack_fuzz | gpxtrack_fuzz)
      dict=fuzz/drive_log.dict
      find "$fixtures" -maxdepth 2 -type f -size -64k -exec cp -n {} "$corpus"/ \; ;;
    *)
      dict=fuzz/track_text.dict
      find tests/golden -name '*.in' -size -64k -exec sh -c 'cp -n "$1" "$2/$(basename "$(dirname "$1")")_$(basename "$1")"' _ {} "$corpus" \; ;;
  esac
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" "$corpus" -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -close_fd_mask=0 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "$target failed with status $status" >&2
    exit 1
  fi
done
