#!/bin/bash
# Qt Creator's gdb bridge, driven headless by creator.py as Qt Creator
# drives it, with gdb's printers off (Qt Creator's default: the library's
# auto-load file hands the bridge its Qt Creator helpers) and with them
# imported one by one ("Load system GDB pretty printers"), and with its
# Extra Debugging Helpers pointed at the helpers' file, on a stripped copy
# of the library. What the Locals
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

# A stripped copy of the library, as the packages install it, which gdb
# loads no auto-load file for: Qt Creator is pointed at the helpers' file.
mkdir -p "$work/stripped"
cp -L "$prefix/$libdir"/lib*.so.1 "$work/stripped/"
strip --strip-unneeded "$work/stripped"/lib*.so.1
helpers=$(echo "$prefix"/share/*/qtcreator/corvaneevent_creator.py)

status=0
for run in off on extra; do
    printers=$run libraries=$prefix/$libdir extra=
    sed "s/@OPAQUE@/$opaque/" "$expected/expected-creator-${run/extra/off}.txt" > "$work/expected-$run.txt"
    if [ "$run" = extra ]; then
        printers=off libraries=$work/stripped extra=$helpers
        # A minted type's name is in the library's debug information.
        sed -i 's/doorOpened (65451)/65451/' "$work/expected-$run.txt"
    fi
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 CORVANE_CREATOR_BRIDGE="$bridge" CORVANE_SYSTEM_PRINTERS=$printers CORVANE_EXTRA_HELPERS="$extra" \
        timeout 120 "$gdb" -batch "${load[@]}" -ex "set environment LD_LIBRARY_PATH=$libraries" \
        -x "$(dirname "$0")/creator.py" "$subject" > "$work/$run.log" 2>&1
    if ! diff -u "$work/expected-$run.txt" <(sed -n '/^@@@ printed$/,/^@@@ end$/p' "$work/$run.log" | sed -e '1d' -e '$d' \
            | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'); then
        echo "Qt Creator's bridge showed otherwise ($run); all gdb printed:"
        cat "$work/$run.log"
        status=1
    fi
done
[ $status -eq 0 ] && echo "Qt Creator's gdb bridge showed the events, the argument and the registry: gdb's printers off and on, and the helpers' file on a stripped library"
exit $status
