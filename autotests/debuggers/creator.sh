#!/bin/bash
# Qt Creator's gdb bridge, driven headless by creator.py as Qt Creator
# drives it, with gdb's printers off (Qt Creator's default: the library's
# auto-load file hands the bridge its Qt Creator helpers) and with them
# imported one by one ("Load system GDB pretty printers"). What the Locals
# view would show must be as expected (addresses aside). Where Qt Creator's
# bridge is not installed, the test is skipped, never passed.
#   creator.sh GDB SUBJECT PREFIX LIBDIR OPAQUE EXPECTED_DIR WORKDIR [BRIDGE]
set -uo pipefail
gdb=$1 subject=$2 prefix=$3 libdir=$4 opaque=$5 expected=$6 work=$7
bridge=${8:-/usr/share/qtcreator/debugger}
rm -rf "$work"
mkdir -p "$work"
if [ ! -f "$bridge/gdbbridge.py" ]; then
    echo "skipped: no Qt Creator debugger bridge in $bridge (Debian: qtcreator-data)"
    exit 77
fi
load=(-nx -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load")

status=0
for printers in off on; do
    sed "s/@OPAQUE@/$opaque/" "$expected/expected-creator-$printers.txt" > "$work/expected-$printers.txt"
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 CORVANE_CREATOR_BRIDGE="$bridge" CORVANE_SYSTEM_PRINTERS=$printers \
        timeout 120 "$gdb" -batch "${load[@]}" -ex "set environment LD_LIBRARY_PATH=$prefix/$libdir" \
        -x "$(dirname "$0")/creator.py" "$subject" > "$work/$printers.log" 2>&1
    if ! diff -u "$work/expected-$printers.txt" <(sed -n '/^@@@ printed$/,/^@@@ end$/p' "$work/$printers.log" | sed -e '1d' -e '$d' \
            | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'); then
        echo "Qt Creator's bridge showed otherwise with gdb's printers $printers; all gdb printed:"
        cat "$work/$printers.log"
        status=1
    fi
done
[ $status -eq 0 ] && echo "Qt Creator's gdb bridge showed the events, the argument and the registry, with gdb's printers off and on"
exit $status
