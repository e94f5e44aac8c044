#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# LLDB's formatters, imported as a user imports them (command script
# import), on the library as built and on a stripped copy of it, which
# lacks the debug information that a packaged library lacks: LLDB stops
# the subject program in corvane_stop_here() and prints the events, an
# argument, a QEvent * and the registry (its command corvane_registry),
# which must print as expected
# (addresses aside); and, in a session of its own, the event under a limit
# of 12 children, cut with lldb's "..." (expected-lldb-cut.txt). The limit
# is set, as lldb's default changes between releases (256, and 24 from
# lldb 21). Where lldb or its Python cannot run (Debian 12's
# lldb-14), the test is skipped, never passed.
#   lldb.sh LLDB SUBJECT PREFIX LIBDIR OPAQUE EXPECTED FORMATTERS WORKDIR
set -uo pipefail
lldb=$1 subject=$2 prefix=$3 libdir=$4 opaque=$5 expected=$6 formatters=$7 work=$8
rm -rf "$work"
mkdir -p "$work"

if ! command -v "$lldb" >/dev/null; then
    echo "skipped: no lldb here (Debian: lldb, on Debian 13)"
    exit 77
fi
if ! "$lldb" -b -o "script import lldb; print('python ' + 'works')" 2>&1 | grep -q '^python works$'; then
    echo "skipped: $lldb cannot run Python here (Debian 12's lldb-14 cannot)"
    exit 77
fi

mkdir -p "$work/stripped"
cp -L "$prefix/$libdir"/lib*.so.1 "$work/stripped/"
strip --strip-unneeded "$work/stripped"/lib*.so.1

status=0
for library in built stripped; do
    libraries=$prefix/$libdir
    sed "s/@OPAQUE@/$opaque/" "$expected" > "$work/expected-$library.txt"
    if [ "$library" = stripped ]; then
        libraries=$work/stripped
        # A minted type's name is in the library's debug information.
        sed -i 's/doorOpened (65451)/65451/' "$work/expected-$library.txt"
    fi
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$lldb" -b \
        -o "settings set interpreter.stop-command-source-on-error false" \
        -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$libraries" \
        -o "settings set target.max-children-count 256" \
        -o "b corvane_stop_here" -o run -o "script print('@@@ printed')" \
        -o "frame variable -P 1 alarm opened unnamed" -o "frame variable argument delivered" \
        -o corvane_registry -o "script print('@@@ end')" -o kill "$subject" > "$work/$library.log" 2>&1
    if ! diff -u "$work/expected-$library.txt" <(sed -n '/^@@@ printed$/,/^@@@ end$/p' "$work/$library.log" | sed -e '1d' -e '$d' \
            | grep -v -e '^(lldb) ' -e '^error: .*DW_TAG' -e '^\*\*\* ' | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'); then
        echo "LLDB printed otherwise with the library $library; all it printed:"
        cat "$work/$library.log"
        status=1
    fi
done

# More arguments than the limit: as many shown, then lldb's "...".
env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$lldb" -b -o "settings set interpreter.stop-command-source-on-error false" \
    -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$prefix/$libdir" \
    -o "settings set target.max-children-count 12" -o "b corvane_stop_here" -o run -o "script print('@@@ printed')" \
    -o "frame variable -P 1 alarm" -o "script print('@@@ end')" -o kill "$subject" > "$work/cut.log" 2>&1
if ! diff -u "$(dirname "$expected")/expected-lldb-cut.txt" <(sed -n '/^@@@ printed$/,/^@@@ end$/p' "$work/cut.log" | sed -e '1d' -e '$d' \
        | grep -v -e '^(lldb) ' -e '^error: .*DW_TAG' -e '^\*\*\* ' | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'); then
    echo "LLDB printed otherwise under a limit of 12 children; all it printed:"
    cat "$work/cut.log"
    status=1
fi

# Broken memory, as the gdb printers meet it (broken.sh): never written
# bytes, a freed event, and one too large to print whole. Each prints, with
# <unreadable ...> where it must, within the time bound, and no traceback.
cases=(
    "(CorvaneEvent *) corvane_garbage[0]|CorvaneEvent 0"
    "(CorvaneEvent *) corvane_garbage[1]|<unreadable"
    "(CorvaneEvent *) corvane_garbage[3]|<unreadable"
    "(CorvaneEventArg *) corvane_garbage[1]|<unreadable"
    "(EventHelper *) corvane_garbage[1]|EventHelper <unreadable"
    "corvane_freed|CorvaneEvent .*<unreadable"
    "corvane_large|\\[255\\] = \"n\" = 255"
)
commands=()
for case in "${cases[@]}"; do
    commands+=(-o "script print('@@@ case')" -o "expr -P 1 -- ${case%%|*}")
done
env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$lldb" -b -o "settings set interpreter.stop-command-source-on-error false" \
    -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$prefix/$libdir" \
    -o "settings set target.max-children-count 256" -o "b corvane_stop_here" -o run \
    "${commands[@]}" -o "script print('@@@ case')" -o kill "$subject" > "$work/broken.log" 2>&1
index=0
for case in "${cases[@]}"; do
    index=$((index + 1))
    printed=$(awk -v n="$index" '/^@@@ case$/ { seen++; next } seen == n' "$work/broken.log" | grep -v '^(lldb) ')
    if ! grep -Eq -- "${case#*|}" <<<"$printed"; then
        echo "broken memory, ${case%%|*}: printed otherwise than /${case#*|}/:"
        echo "$printed" | head -c 2000
        status=1
    fi
done
if grep -E 'Traceback|Python Exception' "$work/broken.log"; then
    status=1
fi
[ $status -eq 0 ] && echo "LLDB printed the events, the argument, the QEvent and the registry, with the library as built and stripped, and broken memory"
exit $status
