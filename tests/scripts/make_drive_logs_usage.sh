#!/usr/bin/env bash
# The fixture generator takes options as options: --help and -h print the
# usage on standard output, an unknown option is refused with the usage on
# standard error and status 2, and neither writes anything; every form the
# build, the tests and the benchmarks call still writes what it wrote.
#   tests/scripts/make_drive_logs_usage.sh MAKE_DRIVE_LOGS
set -uo pipefail
make_drive_logs=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/make_drive_logs_usage.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

# ARGS... STATUS STREAM: the run's status, and the usage on that stream (stdout
# or stderr) with the other one empty; nothing left behind in the folder.
expect_usage() {
  local stream=${*: -1} status=${*: -2:1}
  local args=("${@:1:$#-2}")
  "$make_drive_logs" "${args[@]}" > out 2> err
  local got=$?
  local other=err
  [ "$stream" = stderr ] && other=out
  local shown=out
  [ "$stream" = stderr ] && shown=err
  [ "$got" -eq "$status" ] || fail "${args[*]}: status $got, not $status"
  grep -q '^usage: make_drive_logs' "$shown" || fail "${args[*]}: no usage on $stream"
  grep -q -- '--help' "$shown" || fail "${args[*]}: the usage leaves out --help"
  [ -s "$other" ] && fail "${args[*]}: something on the other stream"
  rm -f out err
  [ -z "$(ls -A)" ] || fail "${args[*]}: wrote $(ls -A | tr '\n' ' ')"
  rm -rf -- ./* ./.[!.]* 2> /dev/null
}

expect_usage --help 0 stdout
expect_usage -h 0 stdout
expect_usage --helpp 2 stderr
expect_usage -x 2 stderr
expect_usage - 2 stderr
expect_usage 2 stderr
expect_usage --days x days 2 stderr
expect_usage --days 0 days 2 stderr
expect_usage --days 3x days 2 stderr
expect_usage --sample 2 stderr
expect_usage --stops 2 stderr
expect_usage --year 2 stderr
expect_usage one two 2 stderr

# The forms in use, and a folder named like an option after "--".
"$make_drive_logs" fixtures && [ -f fixtures/example.log ] && [ -f fixtures/-h.log ] || fail "DIR: no fixtures"
"$make_drive_logs" -- --fixtures && [ -f ./--fixtures/example.log ] || fail "-- DIR: no fixtures"
"$make_drive_logs" --sample sample.nyp && [ -s sample.nyp ] || fail "--sample FILE: no sample"
"$make_drive_logs" --archive archive && [ -f archive/summer/kyoto_days.nyp ] && [ -f archive/autumn/nara_day.nyp ] ||
  fail "--archive DIR: no archive"
"$make_drive_logs" --days 3 days && [ "$(ls days)" = $'day_0001.nyp\nday_0002.nyp\nday_0003.nyp' ] ||
  fail "--days 3 DIR: not three days: $(ls days 2>&1 | tr '\n' ' ')"
"$make_drive_logs" --stops stops && [ -f stops/2004-08-10.nyp ] && [ -f stops/2004-08-11.nyp ] &&
  [ "$(head -c 5 stops/planted_stops.csv)" = kind, ] && [ "$(wc -l < stops/planted_stops.csv)" -eq 7 ] ||
  fail "--stops DIR: no planted stops"
"$make_drive_logs" --year year && [ "$(ls year | grep -c '\.nyp$')" -eq 366 ] && [ -f year/2004-02-29.nyp ] &&
  [ "$(wc -l < year/drives.csv)" -eq 367 ] || fail "--year DIR: not the days of 2004: $(ls year 2>&1 | wc -l)"
[ "$failures" -eq 0 ] && echo "usage, refusals and every form in use behave"
[ "$failures" -eq 0 ]
