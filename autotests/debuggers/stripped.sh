#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# gdb on the library installed stripped (cmake --install --strip), as the
# packages install it, without its debug information: the printers load
# the classes' debug information from debug-types.o beside the library, so
# that gdb and IDEs that drive it through MI see complete types and the
# printers' text, not <incomplete type>. Without that file, the types stay
# incomplete, which shows what the file does.
#   stripped.sh GDB CMAKE BUILD_DIR SUBJECT LIBDIR PACKAGE WORKDIR
set -uo pipefail
gdb=$1 cmake=$2 build=$3 subject=$4 libdir=$5 package=$6 work=$7
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" --strip > /dev/null || exit 1
load=(-nx -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load"
    -ex "set environment LD_LIBRARY_PATH=$prefix/$libdir" -ex "break corvane_stop_here" -ex run)

# run NAME: gdb's console answers, in $work/NAME-console.log
run() {
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$gdb" -batch "${load[@]}" -ex "ptype struct CorvaneEvent" \
        -ex "print *alarm" -ex "print (CorvaneEvent &) *alarm" -ex "print *unnamed@1" -ex "print *registry" -ex "frame 1" -ex "info locals" -ex "bt full" \
        -ex 'interpreter-exec mi "-stack-list-variables --all-values"' "$subject" > "$work/$1-console.log" 2>&1
}

status=0
expect() { # LOG PATTERN WHAT
    if ! grep -Eq -- "$2" "$1"; then
        echo "$3: no /$2/ in what gdb printed:"
        cat "$1"
        status=1
    fi
}
run with
expect "$work/with-console.log" '^ +int _cursor;' "the stripped library's types"
expect "$work/with-console.log" '^\$1 = CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 = \{"severity" = 3' "an event"
expect "$work/with-console.log" '^\$2 = \(CorvaneEvent &\) @0x[0-9a-f]+: CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 = \{"severity" = 3' "a reference"
expect "$work/with-console.log" '^\$3 = \{CorvaneEvent 1042, 1 argument = \{"" = "no name\\177"\}\}' "an array"
expect "$work/with-console.log" '^\$4 = EventHelper, 4 event types = \{.*, alarmEvent \(65475\) = \{0x[0-9a-f]+ <subject::Listener>, 0x[0-9a-f]+ <QObject>\}\}' "the registry"
expect "$work/with-console.log" '^opened = CorvaneEvent 65451, 0 arguments, cursor at the end' "info locals"
expect "$work/with-console.log" '^        opened = CorvaneEvent 65451, 0 arguments, cursor at the end' "bt full"
expect "$work/with-console.log" '^\^done,variables=\[\{name="alarm",value="CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 = ' "MI locals"
bash "$(dirname "$0")/mi.sh" "$gdb" "$subject" "$prefix" "$libdir" "$work/mi" || status=1
rm "$prefix/$libdir/$package/debug-types.o"
run without
expect "$work/without-console.log" 'No struct type named CorvaneEvent|incomplete type' "without debug-types.o, the types"
[ $status -eq 0 ] && echo "gdb saw complete types and the printers' text on the stripped library, through the console and MI"
exit $status
