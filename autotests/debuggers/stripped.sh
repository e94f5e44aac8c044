#!/bin/bash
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

# run NAME: gdb's console and MI answers, in $work/NAME-*.log
run() {
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$gdb" -batch "${load[@]}" -ex "ptype struct CorvaneEvent" \
        -ex "print *alarm" "$subject" > "$work/$1-console.log" 2>&1
    env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$gdb" -batch "${load[@]}" -ex 'interpreter-exec mi "-enable-pretty-printing"' \
        -ex 'interpreter-exec mi "-var-create - * *alarm"' -ex 'interpreter-exec mi "-var-create - * *registry"' "$subject" > "$work/$1-mi.log" 2>&1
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
expect "$work/with-console.log" '^\$1 = CorvaneEvent alarmEvent \(65475\), cursor 1 = \{"severity" = 3' "an event"
# (gdb 13's MI gives a value with children as "{...}", gdb 16's the printer's text.)
expect "$work/with-mi.log" 'name="var1",numchild="0",value="(\{\.\.\.\}|CorvaneEvent alarmEvent \(65475\), cursor 1)",type="CorvaneEvent",.*dynamic="1",has_more="1"' "an event through MI"
expect "$work/with-mi.log" 'value="EventHelper, 4 event types:' "the registry through MI"
rm "$prefix/$libdir/$package/debug-types.o"
run without
expect "$work/without-console.log" 'No struct type named CorvaneEvent|incomplete type' "without debug-types.o, the types"
[ $status -eq 0 ] && echo "gdb saw complete types and the printers' text on the stripped library, through the console and MI"
exit $status
