#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# gdb's printers on broken memory, as a debugger meets it in a broken
# program: bytes never written, an event freed and its block reused, sizes,
# counts and a cursor overwritten with huge or negative numbers, a cycle in
# the registry's map, and objects too large to print whole. gdb stops the
# subject program in corvane_stop_here(), the case overwrites what it breaks
# (with the printers' own layouts), and gdb prints it. Each case runs in a
# gdb of its own, in the POSIX locale, within a time and a memory bound, and
# must end with gdb's normal exit, no Python exception, no internal error,
# bounded output, and the text the case expects.
#   broken.sh GDB SUBJECT PREFIX LIBDIR WORKDIR
set -uo pipefail
gdb=$1 subject=$2 prefix=$3 libdir=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
load=(-nx -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load")

# NAME|PYTHON THAT BREAKS SOMETHING|WHAT TO PRINT|A PATTERN THE PRINT MUST MATCH
# The Python has, besides the printers' own functions:
#   poke(FIELD, VALUE)   writes VALUE into FIELD, an (address, type) pair
#   alarm, text          the addresses of the live event and of its "text" argument
#   registry             the address of the registry
#   lose_second(EVENT)   makes the second argument of EVENT unreadable, its
#                        count intact (on Qt 6, every argument: they share a block)
# A setup of "environment NAME=VALUE" sets it for the program instead.
# Commands to print are separated by ";;"; every one must run to the end.
cases=(
    "never written: zeros||print *(CorvaneEvent *) corvane_garbage[0]|= CorvaneEvent 0, "
    "never written: 0xff||print *(CorvaneEvent *) corvane_garbage[1]|<unreadable"
    "never written: 0xaa||print *(CorvaneEvent *) corvane_garbage[2]|<unreadable"
    "never written: noise||print *(CorvaneEvent *) corvane_garbage[3]|<unreadable"
    "never written: an argument, 0xff||print *(CorvaneEventArg *) corvane_garbage[1]|<unreadable.* = "
    "never written: an argument, noise||print *(CorvaneEventArg *) corvane_garbage[3]|= "
    "never written: the registry, 0xff||print *(EventHelper *) corvane_garbage[1]|EventHelper <unreadable"
    "never written: the registry, noise||print *(EventHelper *) corvane_garbage[3]|EventHelper"
    "freed and reused||print *corvane_freed|CorvaneEvent .*<unreadable"
    "argument count huge|poke(_qlist_size_field(alarm + _event_layout()[1]), 0x7fffffff)|print *alarm|= CorvaneEvent alarmEvent \(65475\), arguments <unreadable: [^>]+>$"
    "argument count negative|poke(_qlist_size_field(alarm + _event_layout()[1]), -3)|print *alarm|= CorvaneEvent alarmEvent \(65475\), arguments <unreadable: [^>]+>$"
    "name size huge|poke(_array_size_field(text), 0x7fffffff)|print *alarm|\"count\" = 7, .*<unreadable: size 2147483647> = \"Door"
    "name size negative|poke(_array_size_field(text), -3)|print *alarm|<unreadable: size -3> = \"Door.*\"opaque\""
    "text size huge|poke(_array_size_field(text + _argument_layout()[0]), 0x7fffffff)|print *argument|\"text\" = <unreadable: size 2147483647>"
    "text size negative|poke(_array_size_field(text + _argument_layout()[0]), -3)|print *argument|\"text\" = <unreadable: size -3>"
    "cursor huge|poke((alarm + _event_layout()[2], 'int'), 1000)|print *alarm|cursor <unreadable: cursor 1000 of 13 arguments> = \\{\"severity\""
    "cursor negative|poke((alarm + _event_layout()[2], 'int'), -7)|print *alarm|cursor <unreadable: cursor -7> = \\{\"severity\""
    "registry count huge|poke(_qmap_layout(registry, _pointer_size())[0], 0x7fffffff)|print \$corvane_registry()|EventHelper <unreadable: size 2147483647>"
    "registry count negative|poke(_qmap_layout(registry, _pointer_size())[0], -3)|print \$corvane_registry()|EventHelper <unreadable: size -3>"
    "registry with a cycle|layout = _qmap_layout(registry, _pointer_size()); poke((layout[1] + layout[4], 'long'), layout[1])|print \$corvane_registry()|EventHelper <unreadable: a cycle among the nodes>"
    "an argument unreadable, its count intact|lose_second(alarm)|print *alarm|= CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1 = \{(\"severity\" = 3, )?<unreadable: Cannot access memory at address 0x41>, .*\}$"
    "an argument unreadable: info locals in the caller|lose_second(alarm)|up;;info locals|^alarm = CorvaneEvent alarmEvent .*<unreadable: Cannot access memory at address 0x41>.*\}$"
    "an argument unreadable: bt full|lose_second(alarm)|bt full|<unreadable: Cannot access memory at address 0x41>.*\}$"
    "argument count large, within what a list can hold|poke(_qlist_size_field(alarm + _event_layout()[1]), 100000000); QT_MAJOR_VERSION == 5 and poke((_word(alarm + _event_layout()[1]) + 4, 'int'), 100000000)|print *alarm|= CorvaneEvent alarmEvent \(65475\), 100000000 arguments, cursor 1 = \{\"severity\" = 3, .*\.\.\.\}$"
    "a registry of 300 types of 300 listeners: one budget|environment CORVANE_CROWDED=300x300|print \$corvane_registry()|^\\\$1 = EventHelper, 304 event types, 2 shown = \\{keyPressEvent \\(6\\) = 0x[0-9a-f]+ <subject::Listener>, 1100 = \\{(0x[0-9a-f]+ <QObject>, ){197}\\.\\.\\.\\}\\}$"
    "a registry of 2,000 types: the real count, cut|environment CORVANE_CROWDED=2000x1|print \$corvane_registry()|^\\\$1 = EventHelper, 2004 event types, 100 shown = \\{keyPressEvent .*, 1198 = 0x[0-9a-f]+ <QObject>\\.\\.\\.\\}$"
    "a registry, set print elements unlimited|environment CORVANE_CROWDED=300x1|set print elements unlimited;;print \$corvane_registry()|^\\\$1 = EventHelper, 304 event types = \\{keyPressEvent .*, 1399 = 0x[0-9a-f]+ <QObject>, doorOpened .*alarmEvent \\(65475\\) = \\{0x[0-9a-f]+ <subject::Listener>, 0x[0-9a-f]+ <QObject>\\}\\}$"
    "an event, set print elements unlimited|set print elements unlimited|print *alarm|, 13 arguments, cursor 1 = \\{\"severity\" = 3, .*\"opaque\" = <[^>]+>\\}$"
    "a listener list's size broken|poke(_array_size_field(_registry_entries(registry)[0][-1][1]), 0x7fffffff)|print \$corvane_registry()|updateWatcher \\(65457\\) = 0x[0-9a-f]+ <QObject>, alarmEvent \\(65475\\) = <unreadable: size 2147483647>\\}$"
    "an empty registry|poke((registry, 'long'), 0) if QT_MAJOR_VERSION == 6 else (poke(_qmap_layout(registry, _pointer_size())[0], 0), poke((_word(registry) + 8 + _pointer_size(), 'long'), 0))|print \$corvane_registry()|^\\\$1 = EventHelper, 0 event types$"
    # GCC names the vtable pointer _vptr.QEvent, clang _vptr$QEvent.
    "a plain QEvent, not a CorvaneEvent||up;;print plain|^\\\$1 = (<incomplete type>|\\{_vptr[.$]QEvent = .*\\})$"
    "large: as many elements as gdb prints||print *corvane_large|\"long\" = \"x{200}\"\\.\\.\\., (\"n\" = [0-9]+, ){198}\"n\" = 199\\.\\.\\.\\}$"
    "large: set print elements 4|set print elements 4|print *corvane_large|= \\{\"long\" = \"xxxx\"\\.\\.\\., \"n\" = 1, \"n\" = 2, \"n\" = 3\\.\\.\\.\\}$"
    "a minted name below the default limit, whole|set print elements 20|up;;print opened|^\\\$1 = CorvaneEvent doorOpened \\(65451\\)"
    "a minted name past a small limit, cut as gdb cuts a string|set print elements 4|up;;print opened|^\\\$1 = CorvaneEvent door\\.\\.\\. \\(65451\\)"
)

failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r name setup print expect <<<"$case"
    commands=$work/commands.gdb
    {
        echo "python"
        echo "def poke(field, value):"
        echo "    gdb.execute('set var *(%s *) %d = %d' % (field[1], field[0], value))"
        echo "alarm = int(gdb.parse_and_eval('(long) alarm'))"
        echo "text = int(gdb.parse_and_eval('(long) argument'))"
        echo "registry = int(gdb.parse_and_eval(\"*(long *) &'EventHelper::_eventHelper'\"))"
        echo "def lose_second(event):"
        echo "    first = _qlist_count(event + _event_layout()[1])[0]"
        echo "    if QT_MAJOR_VERSION == 5:"
        echo "        poke((first + _pointer_size(), 'long'), 0x41)"
        echo "    else:"
        echo "        poke((event + _event_layout()[1] + _pointer_size(), 'long'), 0x41)"
        echo "end"
        case $setup in
            environment\ *) ;;
            set\ *) echo "$setup" ;;
            ?*) printf 'python %s\n' "$setup" ;;
        esac
        echo "echo @@@ printed\\n"
        echo "${print//;;/$'\n'}"
        echo "echo @@@ end\\n"
    } > "$commands"
    log=$work/case.log
    environment=(-ex "set environment LD_LIBRARY_PATH=$prefix/$libdir")
    [[ $setup == environment\ * ]] && environment+=(-ex "set ${setup}")
    started=$SECONDS
    (
        ulimit -v 4000000
        exec env -u LANG -u LANGUAGE LC_ALL=POSIX timeout 30 "$gdb" -batch "${load[@]}" \
            "${environment[@]}" -ex "break corvane_stop_here" -ex run -x "$commands" -ex kill "$subject"
    ) > "$log" 2>&1
    status=$?
    printed=$(sed -n '/^@@@ printed$/,/^@@@ end$/p' "$log" | sed -e '1d' -e '$d')
    problem=""
    if [ $status -ne 0 ]; then
        problem="gdb ended with status $status (124: out of time)"
    elif grep -qE "Python Exception|Traceback|internal-error|Fatal signal|MemoryError" "$log"; then
        problem="gdb reported an error"
    elif ! grep -q '^@@@ end$' "$log"; then
        problem="the commands stopped before their end"
    elif [ "$(wc -c < "$log")" -gt 65536 ]; then
        problem="gdb printed $(wc -c < "$log") bytes"
    elif ! grep -qE -- "$expect" <<<"$printed"; then
        problem="the print does not match: $expect"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL: $name: $problem"
        sed -n "/^@@@ printed/,/^@@@ end/p" "$log" | head -c 3000
        echo
        failed=1
    else
        echo "ok: $name ($((SECONDS - started)) s): $(head -c 160 <<<"$printed")"
    fi
done
exit $failed
