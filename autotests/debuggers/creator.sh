#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Qt Creator's debugger bridges, driven headless as Qt Creator drives them,
# and what its Locals view would show must be as expected (addresses aside).
#   gdb:  creator.py, with gdb's printers off (Qt Creator's default: the
#         library's auto-load file hands the bridge its Qt Creator helpers),
#         with them imported one by one ("Load system GDB pretty
#         printers"), and with Extra Debugging Helpers pointed at the
#         helpers' file, on a stripped copy of the library;
#   lldb: creator_lldb.py, with the helpers' file, on the library as built
#         and on a stripped copy.
# Where the bridge or its debugger cannot run, the test is skipped and says
# why, never passed.
#   creator.sh gdb|lldb DEBUGGER SUBJECT PREFIX LIBDIR OPAQUE WORKDIR [BRIDGE]
set -uo pipefail
kind=$1 debugger=$2 subject=$3 prefix=$4 libdir=$5 opaque=$6 work=$7
bridge=${8:-/usr/share/qtcreator/debugger}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
if [ ! -f "$bridge/${kind}bridge.py" ]; then
    echo "skipped: no Qt Creator $kind bridge in $bridge (Debian: qtcreator-data)"
    exit 77
fi
if ! command -v "$debugger" >/dev/null; then
    echo "skipped: no $kind here"
    exit 77
fi
if [ "$kind" = lldb ] && ! "$debugger" -b -o "script import lldb; print('python ' + 'works')" 2>&1 | grep -q '^python works$'; then
    echo "skipped: $debugger cannot run Python here (Debian 12's lldb-14 cannot)"
    exit 77
fi

# A stripped copy of the library, as the packages install it; gdb loads no
# auto-load file for it.
mkdir -p "$work/stripped"
cp -L "$prefix/$libdir"/lib*.so.1 "$work/stripped/"
strip --strip-unneeded "$work/stripped"/lib*.so.1
helpers=$(echo "$prefix"/share/*/qtcreator/corvaneevent_creator.py)
export CORVANE_CREATOR_BRIDGE=$bridge CORVANE_TEST_DIR=$here CORVANE_SUBJECT=$subject
in_locale=(env -u LANG -u LANGUAGE LC_ALL=C.UTF-8)

if [ "$kind" = gdb ]; then
    runs=(off:built on:built off:stripped)
else
    runs=(extra:built extra:stripped)
fi
# run_bridge PRINTERS LIBRARIES EXTRA: the bridge's answer, as creator*.py print it.
run_bridge() {
    if [ "$kind" = gdb ]; then
        "${in_locale[@]}" CORVANE_SYSTEM_PRINTERS=$1 CORVANE_EXTRA_HELPERS="$3" timeout 120 "$debugger" -batch -nx \
            -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load" \
            -ex "set environment LD_LIBRARY_PATH=$2" -x "$here/creator.py" "$subject"
    else
        "${in_locale[@]}" CORVANE_EXTRA_HELPERS="$3" LD_LIBRARY_PATH="$2" timeout 120 "$debugger" -b \
            -o "script exec(open('$here/creator_lldb.py').read())"
    fi
}

status=0
for run in "${runs[@]}"; do
    printers=${run%%:*} library=${run#*:}
    libraries=$prefix/$libdir extra=
    [ "$library" = stripped ] && libraries=$work/stripped
    [ "$library" = stripped ] || [ "$kind" = lldb ] && extra=$helpers
    # With gdb's printers on, Qt Creator shows what its defaults show.
    expected=$here/expected-creator.txt
    sed "s/@OPAQUE@/$opaque/" "$expected" > "$work/expected-$printers-$library.txt"
    # A minted type's name is in the library's debug information.
    [ "$library" = stripped ] && sed -i 's/doorOpened (65451)/65451/' "$work/expected-$printers-$library.txt"
    log=$work/$printers-$library.log
    run_bridge "$printers" "$libraries" "$extra" > "$log" 2>&1
    if grep -aq '^@@@ skipped: ' "$log"; then
        sed -n 's/^@@@ skipped: /skipped: /p' "$log" | head -n 1
        exit 77
    fi
    if ! diff -u "$work/expected-$printers-$library.txt" <(sed -n '/^@@@ printed$/,/^@@@ watches$/p' "$log" | sed -e '1d' -e '$d' \
            | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'); then
        echo "Qt Creator's $kind bridge showed otherwise ($printers, library $library); all it printed:"
        cat "$log"
        status=1
    fi
    # Watches of objects in bytes never written: each says why it cannot be
    # read (where the debugger knows the classes, to cast to them, and the
    # bridge evaluates the expression: Qt Creator 16's gdb bridge answers
    # <no such value> for these casts before any helper sees them).
    watches=$(sed -n '/^@@@ watches$/,/^@@@ end$/p' "$log")
    if [ "$library" = built ] && ! grep -q '<no such value>' <<<"$watches" && { ! grep -Eq '^watch\.0: CorvaneEvent = CorvaneEvent .*<unreadable: [^>]+>$' <<<"$watches" \
            || ! grep -Eq '^watch\.1: EventHelper = EventHelper <unreadable: [^>]+>$' <<<"$watches"; }; then
        echo "Qt Creator's $kind bridge showed watches in bytes never written otherwise ($printers, library $library): $watches"
        status=1
    fi
    # Where gdb's printers are on, its own print after the bridge's keeps gdb's limit.
    if [ "$printers" = on ] && ! grep -aA1 '^@@@ console$' "$log" | grep -Eq '^\$1 = CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 = \{"seve"\.\.\. = 3, "coun"\.\.\. = 7, "big" = 4000000000, "offs"\.\.\. = -5000000000\.\.\.\}$'; then
        echo "gdb's own print after Qt Creator's bridge did not keep its limit of 4 elements; all it printed:"
        cat "$log"
        status=1
    fi
done
# Qt Creator's own limit, where it sends one (from Qt Creator 10 on): an
# event of 13 arguments shows 5 of them, then Qt Creator's own marker of
# more ("<load more>"), and their names in full.
if ! grep -q "set(args.get('expanded'" "$bridge/dumper.py"; then
    log=$work/limit.log
    CORVANE_CHILDREN=5 run_bridge off "$prefix/$libdir" "$([ "$kind" = lldb ] && echo "$helpers")" > "$log" 2>&1
    shown=$(sed -n '/^@@@ printed$/,/^@@@ watches$/p' "$log" | awk '/^local\./ { item = $1 } item == "local.alarm:" && /^  / { sub(/^  /, ""); sub(/ = .*/, ""); print }' \
        | tr '\n' '|')
    if ! grep -Eq '^severity\|count\|big\|offset\|serial\|<[a-z ]+>\|$' <<<"$shown"; then
        echo "Qt Creator's $kind bridge, asked for 5 children, showed: $shown; all it printed:"
        cat "$log"
        status=1
    fi
fi
[ $status -eq 0 ] && echo "Qt Creator's $kind bridge showed the events, the argument and the registry (${runs[*]})"
exit $status
