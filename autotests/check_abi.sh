#!/bin/sh
# Compares the library just built with the ABI description kept for its
# SONAME. Added functions and variables are compatible: they are reported
# and pass. Any other change (a removed symbol, a changed type or layout)
# fails.
#   check_abi.sh BASELINE LIBRARY HEADER_DIR...
set -u
baseline=$1
library=$2
shift 2
headers=
for dir in "$@"; do
    headers="$headers --headers-dir2 $dir"
done
# shellcheck disable=SC2086
abidiff $headers "$baseline" "$library"
# shellcheck disable=SC2086
if ! abidiff --no-added-syms $headers "$baseline" "$library" >/dev/null; then
    echo "$library is not ABI-compatible with $baseline (see above)"
    exit 1
fi
echo "$library keeps the ABI of $baseline"
