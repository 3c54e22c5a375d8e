#!/usr/bin/env bash
# The dependency installer on a machine that lacks every package, with a
# package manager that talks a lot: one line on success, the whole log on failure.
#   install_deps_check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/install_deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/install-deps.sh" "$work/tree/scripts/"
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat > "$work/bin/apt-get" <<'STUB'
#!/bin/sh
for i in 1 2 3 4 5; do echo "Unpacking package $i ..."; done
[ "$1" = install ] && [ -n "${APT_FAILS:-}" ] && { echo "E: Unable to locate package" >&2; exit 100; }
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*
failures=0
check() { if ! eval "$2"; then echo "FAILED: $1" >&2; failures=$((failures + 1)); fi; }

status=0
PATH="$work/bin:$PATH" "$work/tree/scripts/install-deps.sh" >"$work/out" 2>"$work/err" || status=$?
check "success exits 0" '[ "$status" -eq 0 ]'
check "success prints one line" '[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q "^installing with apt-get: cmake " "$work/err"'
check "success prints nothing on standard output" '[ ! -s "$work/out" ]'
check "success keeps the log" 'grep -q "Unpacking package 5" "$work/tree/build/install-deps.log"'

status=0
APT_FAILS=1 PATH="$work/bin:$PATH" "$work/tree/scripts/install-deps.sh" >"$work/out" 2>"$work/err" || status=$?
check "failure exits non-zero" '[ "$status" -ne 0 ]'
check "failure shows the log" 'grep -q "Unpacking package 5" "$work/err" && grep -q "E: Unable to locate package" "$work/err"'

[ "$failures" -eq 0 ] && echo "install-deps.sh: all checks passed"
exit "$failures"
