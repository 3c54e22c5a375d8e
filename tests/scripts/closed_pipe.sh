#!/usr/bin/env bash
# A program whose reader goes away (| head) ends as its caller's SIGPIPE
# says a filter ends:
#   at its default:      the messages so far are written, whole lines, and
#                        the run ends by SIGPIPE (141), no message of its own;
#   ignored (or blocked): the messages so far, whole, then
#                        "*Error - can't write output." once, and status 1.
# Every program; the reader is gone before the program starts, so that its
# first write of standard output meets the closed pipe whatever the
# machine's timing, after the messages it has by then.
#   tests/scripts/closed_pipe.sh MAKE_DRIVE_LOGS PROGRAM...
set -uo pipefail
make_drive_logs=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/closed_pipe.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A day's two drives of 30 minutes each: a block's summary, then more
# track text than the output buffer holds before the next.
"$make_drive_logs" --days 1 "$work/drives" || { echo "no drive log"; exit 1; }
drive_log=$work/drives/day_0001.nyp
# Tokyo mean DMS track text, as every filter takes it.
awk 'BEGIN {
  printf "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n"
  for (i = 0; i < 20000; i++) {
    printf "TP,DMS, 35.%02d%02d%05d, 135.%02d%02d%06d,03/26/1998,%02d:%02d:%02d,0\r\n",
      int(i / 3600) % 60, int(i / 60) % 60, i % 60 * 1000, int(i / 3600) % 60, int(i / 60) % 60, i % 60 * 1000,
      int(i / 3600) % 24, int(i / 60) % 60, i % 60
  }
}' > "$work/dms.txt"
# WGS 84 degrees with a bad line now and then, for gpxtrack's messages.
awk 'BEGIN {
  printf "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
  for (i = 0; i < 50000; i++) {
    if (i % 97 == 0) printf "not a track point line %d\r\n", i
    printf "TP,D,   35.%07d,    135.%07d,03/26/1998,%02d:%02d:%02d,0\r\n", i, i, int(i / 3600) % 24, int(i / 60) % 60, i % 60
  }
}' > "$work/degrees.txt"

# How a caller hands SIGPIPE over: `env --default-signal` makes the default
# case hold even where this script was started with SIGPIPE ignored; a shell
# makes its children ignore it with `trap '' PIPE`.
dispositions="default ignored"
if env --default-signal=PIPE true 2> /dev/null; then
  default_signal=(env --default-signal=PIPE)
  env --block-signal=PIPE true 2> /dev/null && dispositions="$dispositions blocked"
else
  default_signal=()
fi

# run DISPOSITION PROGRAM: the program's run on its input with standard
# error to $work/err; standard output goes to $work/out unless DISPOSITION
# is given, then to a pipe whose reader has gone.
run() {
  local disposition=$1 program=$2 input=/dev/null args=()
  case $(basename "$program") in
    logtrack) args=("$drive_log") ;;
    gpxtrack) args=("$work/degrees.txt") ;;
    *) input=$work/dms.txt ;;
  esac
  if [ -z "$disposition" ]; then
    "$program" "${args[@]}" < "$input" > "$work/out" 2> "$work/err"
    return
  fi
  rm -f "$work/gone"
  mkfifo "$work/gone"
  {
    read -r _ < "$work/gone"
    case $disposition in
      default) exec "${default_signal[@]}" "$program" "${args[@]}" < "$input" 2> "$work/err" ;;
      ignored) trap '' PIPE; exec "$program" "${args[@]}" < "$input" 2> "$work/err" ;;
      blocked) exec env --default-signal=PIPE --block-signal=PIPE "$program" "${args[@]}" < "$input" 2> "$work/err" ;;
    esac
  } | {
    exec 0<&-
    echo > "$work/gone"
  }
  return "${PIPESTATUS[0]}"
}

failures=0
fail() {
  echo "$1 with SIGPIPE $2: $3"
  failures=$((failures + 1))
}
write_failure=$'*Error - can\'t write output.\r'
for program in "$@"; do
  name=$(basename "$program")
  run "" "$program"
  cp "$work/err" "$work/whole.err"
  for disposition in $dispositions; do
    run "$disposition" "$program"
    status=$?
    failure_lines=$(grep -c -x -F -- "$write_failure" "$work/err")
    before=$work/err
    if [ "$disposition" = default ]; then
      [ "$status" -eq 141 ] || fail "$name" "$disposition" "exit status $status, not 141 (SIGPIPE)"
      [ "$failure_lines" -eq 0 ] || fail "$name" "$disposition" "a closed pipe reported as a failed write"
    else
      [ "$status" -eq 1 ] || fail "$name" "$disposition" "exit status $status, not 1"
      [ "$failure_lines" -eq 1 ] || fail "$name" "$disposition" "\"*Error - can't write output.\" $failure_lines times, not once"
      [ "$(tail -n 1 "$work/err")" = "$write_failure" ] || fail "$name" "$disposition" "the write failure is not the last message"
      head -n -1 "$work/err" > "$work/before"
      before=$work/before
    fi
    size=$(wc -c < "$before")
    if [ -s "$work/whole.err" ] && [ "$size" -eq 0 ]; then
      fail "$name" "$disposition" "none of the messages before the closed pipe"
    fi
    cmp -s -n "$size" "$before" "$work/whole.err" || fail "$name" "$disposition" "the messages differ from a whole run's"
    if [ "$size" -gt 0 ] && [ "$(tail -c 2 "$before" | od -An -c | tr -d ' ')" != '\r\n' ]; then
      fail "$name" "$disposition" "the last message before the closed pipe is cut"
    fi
    echo "$name, SIGPIPE $disposition: status $status after $(wc -l < "$before") whole message lines"
  done
done
[ "$failures" -eq 0 ]
