#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# LLDB's formatters, imported as a user imports them (command script
# import), on the library as built and on a stripped copy of it, which
# lacks the debug information that a packaged library lacks: LLDB stops
# the subject program in corvane_stop_here() and prints what the pointers
# there point at (the events, an argument, a QEvent and the registry), then
# in the caller the events held by value and by reference, a plain QEvent
# and a QList<CorvaneEventArg>, and the registry (its command
# corvane_registry), which must print as expected (addresses aside); the
# same with the other Qt build's formatters imported too, before and after
# this build's (both lines in ~/.lldbinit). In sessions of their own: the
# event under a limit of 12 children, cut with lldb's "..."
# (expected-lldb-cut.txt); the frame line, whose pointers LLDB shows as
# addresses; an expression of the library's class on the stripped library.
# The limit is set, as lldb's default changes between releases (256, and 24
# from lldb 21). Where lldb or its Python cannot run (Debian 12's lldb-14),
# the test is skipped, never passed.
#   lldb.sh LLDB SUBJECT PREFIX LIBDIR OPAQUE EXPECTED FORMATTERS WORKDIR OTHER_FORMATTERS
set -uo pipefail
lldb=$1 subject=$2 prefix=$3 libdir=$4 opaque=$5 expected=$6 formatters=$7 work=$8 other=$9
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

# A stripped copy of the library, with the classes' debug information beside
# it, as the packages install them.
mkdir -p "$work/stripped"
cp -L "$prefix/$libdir"/lib*.so.1 "$work/stripped/"
strip --strip-unneeded "$work/stripped"/lib*.so.1
for types in "$prefix/$libdir"/*/debug-types.o; do
    mkdir -p "$work/stripped/$(basename "$(dirname "$types")")"
    cp "$types" "$work/stripped/$(basename "$(dirname "$types")")/"
done

# printed LOG: what LLDB printed between the markers, addresses left out.
printed() {
    sed -n '/^@@@ printed$/,/^@@@ end$/p' "$1" | sed -e '1d' -e '$d' \
        | grep -v -e '^(lldb) ' -e '^error: .*DW_TAG' -e '^\*\*\* ' | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'
}
in_lldb=(env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$lldb" -b -o "settings set interpreter.stop-command-source-on-error false")
caller="script _ = lldb.debugger.GetSelectedTarget().GetProcess().GetSelectedThread().SetSelectedFrame(1)"

status=0
for run in built:own stripped:own built:other,own built:own,other; do
    library=${run%%:*} imports=${run#*:}
    libraries=$prefix/$libdir
    sed "s/@OPAQUE@/$opaque/" "$expected" > "$work/expected-$library.txt"
    if [ "$library" = stripped ]; then
        libraries=$work/stripped
        # A minted type's name is in the library's debug information.
        sed -i 's/doorOpened (65451)/65451/' "$work/expected-$library.txt"
    fi
    importing=()
    for import in ${imports//,/ }; do
        file=$formatters
        [ "$import" = other ] && file=$other
        importing+=(-o "command script import $file")
    done
    log=$work/$library-${imports/,/-}.log
    "${in_lldb[@]}" "${importing[@]}" -o "env LD_LIBRARY_PATH=$libraries" \
        -o "settings set target.max-children-count 256" \
        -o "b corvane_stop_here" -o run -o "script print('@@@ printed')" \
        -o "expr -- *alarm" -o "expr -- *opened" -o "expr -- *argument" -o "expr -- *registry" \
        -o "$caller" -o "frame variable alarm held unnamed plain" -o "expr -- alarm._arguments" \
        -o corvane_registry -o "script print('@@@ end')" -o kill "$subject" > "$log" 2>&1
    if ! diff -u "$work/expected-$library.txt" <(printed "$log"); then
        echo "LLDB printed otherwise with the library $library, importing $imports; all it printed:"
        cat "$log"
        status=1
    fi
done

# More arguments than the limit: as many shown, then lldb's "...".
"${in_lldb[@]}" -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$prefix/$libdir" \
    -o "settings set target.max-children-count 12" -o "b corvane_stop_here" -o run -o "script print('@@@ printed')" \
    -o "expr -- *alarm" -o "script print('@@@ end')" -o kill "$subject" > "$work/cut.log" 2>&1
if ! diff -u "$(dirname "$expected")/expected-lldb-cut.txt" <(printed "$work/cut.log"); then
    echo "LLDB printed otherwise under a limit of 12 children; all it printed:"
    cat "$work/cut.log"
    status=1
fi

# The frame line, which takes an EventHelper * and CorvaneEvent *s: each an
# address, on one line; and on the stripped library, an expression of its
# class, which needs debug-types.o.
"${in_lldb[@]}" -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$work/stripped" \
    -o "settings set target.max-children-count 256" -o "b corvane_stop_here" -o run -o "script print('@@@ printed')" \
    -o "frame info" -o "expr -- *(CorvaneEvent *) alarm" -o "script print('@@@ end')" -o kill "$subject" > "$work/frame.log" 2>&1
framed=$(printed "$work/frame.log")
if ! head -n 1 <<<"$framed" | grep -Eq '^frame #0: .*corvane_stop_here\(delivered=0xADDRESS, alarm=0xADDRESS, [^{}]*registry=0xADDRESS\) at '; then
    echo "LLDB's frame line is not one line of addresses; all it printed:"
    cat "$work/frame.log"
    status=1
fi
if ! grep -Eq '^\(CorvaneEvent\) \$0 = CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 \{$' <<<"$framed"; then
    echo "LLDB's expression of CorvaneEvent on the stripped library did not print the event; all it printed:"
    cat "$work/frame.log"
    status=1
fi

# Broken memory, as the gdb printers meet it (broken.sh): never written
# bytes, a freed event, and one too large to print whole. Each prints, with
# <unreadable ...> where it must, within the time bound, and no traceback.
cases=(
    "*(CorvaneEvent *) corvane_garbage[0]|CorvaneEvent 0"
    "*(CorvaneEvent *) corvane_garbage[1]|<unreadable"
    "*(CorvaneEvent *) corvane_garbage[3]|<unreadable"
    "*(CorvaneEventArg *) corvane_garbage[1]|<unreadable"
    "*(EventHelper *) corvane_garbage[1]|EventHelper <unreadable"
    "*corvane_freed|CorvaneEvent .*<unreadable"
    "*corvane_large|\\[255\\] = \"n\" = 255"
)
commands=()
for case in "${cases[@]}"; do
    commands+=(-o "script print('@@@ case')" -o "expr -- ${case%%|*}")
done
"${in_lldb[@]}" -o "command script import $formatters" -o "env LD_LIBRARY_PATH=$prefix/$libdir" \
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
