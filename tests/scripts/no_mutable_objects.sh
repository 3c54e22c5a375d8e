#!/usr/bin/env bash
# Fails when any of the given archives defines an object in a writable data
# section (.data, .bss and their thread-local kin; .data.rel.ro is read-only
# once loaded): a run's state belongs in the record that the run owns, so
# that two runs can live side by side in one process. The DW.ref entries are
# the compiler's own pointers to the exception personality, and the
# __odr_asan and __asan entries AddressSanitizer's build adds beside each
# global (constant ones included).
#   tests/scripts/no_mutable_objects.sh ARCHIVE...
set -euo pipefail
found=$(for archive in "$@"; do
  objdump -t "$archive" | awk -v archive="${archive##*/}" '
    / O / {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^\.(data|bss|tdata|tbss)/ && $i !~ /^\.data\.rel\.ro/ && $NF !~ /^(DW\.ref\.|__odr_asan|__asan)/) print archive ": " $NF
      }
    }'
done)
if [ -n "$found" ]; then
  echo "mutable objects at namespace or function scope:"
  echo "$found" | c++filt
  exit 1
fi
echo "no mutable objects in $# archives"
