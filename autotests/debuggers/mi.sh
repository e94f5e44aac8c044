#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The printers as IDEs see them, through gdb's MI, as VS Code and CLion
# drive it: an event's summary (its value; on gdb 13, whose MI gives a
# value with children as {...}, its first child), its arguments as children
# by name (by index where a name is empty or taken), the registry's event
# types as children with their listeners, and a QList<CorvaneEventArg>; also
# each in bytes never written; in the POSIX locale and in C.UTF-8.
#   mi.sh GDB SUBJECT PREFIX LIBDIR WORKDIR
set -uo pipefail
gdb=$1 subject=$2 prefix=$3 libdir=$4 work=$5
rm -rf "$work"
mkdir -p "$work"

commands='-enable-pretty-printing
-break-insert corvane_stop_here
-exec-run
-var-create event * *alarm
-var-list-children --all-values event
-var-create unnamed * *unnamed
-var-list-children --all-values unnamed
-var-create registry * *registry
-var-list-children --all-values registry
-var-create arguments * alarm->_arguments
-var-list-children --all-values arguments 0 2
-var-create large * *corvane_large
-var-list-children --all-values large 0 5
-stack-select-frame 1
-var-create summarised * summarised
-var-list-children --all-values summarised
-stack-select-frame 0
-var-create broken-event * "*(CorvaneEvent *) corvane_garbage[1]"
-var-list-children --all-values broken-event
-var-create broken-registry * "*(EventHelper *) corvane_garbage[3]"
-var-list-children --all-values broken-registry
-var-create broken-list * "*(QList<CorvaneEventArg> *) corvane_garbage[2]"
-var-list-children --all-values broken-list
-var-create alarm-pointer * alarm
-var-list-children --all-values alarm-pointer
-var-create delivered-pointer * delivered
-var-list-children --all-values delivered-pointer
-var-create registry-pointer * registry
-var-list-children --all-values registry-pointer
-var-list-children --all-values "registry.alarmEvent (65475)"
-var-create whole * *corvane_large
-var-list-children whole
-var-create hurt * *corvane_large
-var-list-children --all-values hurt 0 3
-interpreter-exec console "python held = int(gdb.parse_and_eval(\"(long) corvane_large\")) + _event_layout()[1]"
-interpreter-exec console "python first = _qlist_count(held)[0] if QT_MAJOR_VERSION == 5 else held + _pointer_size()"
-interpreter-exec console "python gdb.execute(\"set var *(long *) %d = 0x41\" % first)"
-exec-next
-var-update --all-values *
-gdb-exit'

# Where gdb asks for the text, it is the value; else the first child.
summary() { # VARIABLE TEXT
    echo "(name=\"$1\",numchild=\"0\",value=\"$2\"|name=\"$1.summary\",exp=\"summary\",numchild=\"0\",value=\"$2\")"
}
checks=(
    "an event's summary|$(summary event 'CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1')"
    'an argument by name|name="event.severity",exp="severity",numchild="0",value="\\"severity\\" = 3"'
    'an argument without a name, by its index|exp="\[0\]",numchild="0",value="\\"\\" = \\"no name\\\\177\\""'
    "the registry's summary|$(summary registry 'EventHelper, 4 event types')"
    'an event type with its listeners|exp="alarmEvent \(65475\)",numchild="[0-9]+",value="\{0x[0-9a-f]+ <subject::Listener>, 0x[0-9a-f]+ <QObject>\}"'
    'a pointer to an event, expanded|(name="alarm-pointer",numchild="0",value="0x[0-9a-f]+ CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1"|name="alarm-pointer.summary",exp="summary",numchild="0",value="CorvaneEvent alarmEvent \(65475\), 13 arguments, cursor 1")'
    'a pointer to an event, its arguments|name="alarm-pointer.severity",exp="severity",numchild="0",value="\\"severity\\" = 3"'
    'a QEvent pointer to an event, its arguments|name="delivered-pointer.severity",exp="severity"'
    "a pointer to the registry, expanded|name=\"registry-pointer.alarmEvent \\(65475\\)\""
    "a QList<CorvaneEventArg>|$(summary arguments 'QList<CorvaneEventArg> of 13 arguments')"
    'more arguments than asked for|name="arguments.severity".*has_more="1"'
    'a name taken once|exp="n",numchild="0",value="\\"n\\" = 1"'
    'a name taken again, by its index|exp="\[2\]",numchild="0",value="\\"n\\" = 2"'
    'an argument named summary, by its index|exp="\[0\]",numchild="0",value="\\"summary\\" = 1"'
    'an argument named as an index, by its own|exp="\[1\]",numchild="0",value="\\"\[2\]\\" = 2"'
    'an argument without a name after it, by its index|exp="\[2\]",numchild="0",value="\\"\\" = 3"'
    "an event in bytes never written|$(summary broken-event 'CorvaneEvent [^"]*, arguments <unreadable: [^"]+>')"
    "a registry in bytes never written|$(summary broken-registry 'EventHelper <unreadable: [^"]+>')"
    "a QList<CorvaneEventArg> in bytes never written|$(summary broken-list 'QList<CorvaneEventArg> <unreadable: [^"]+>')"
    'an argument made unreadable, after a step|^\^done,changelist=.*name="hurt.long",[^}]*value="<unreadable: Cannot access memory at address 0x41>"'
)
# From gdb 16 on, whose MI asks a value with children for its text, a
# type's listeners are children too.
if [ "$("$gdb" --version | grep -oE '[0-9]+\.[0-9]+' | head -n 1 | cut -d. -f1)" -ge 16 ]; then
    checks+=('a listener, as a child of its event type|name="registry.alarmEvent \(65475\).\[0\]",exp="\[0\]",numchild="0",value="0x[0-9a-f]+ <subject::Listener>"')
fi
# Text outside ASCII: escaped by the printers where the charset cannot show
# it, else in UTF-8, which MI writes as octal escapes.
label_POSIX='exp="label",numchild="0",value="\\"label\\" = \\"Gr\\\\366\\\\337e \\\\x2713\\""'
label_UTF8='exp="label",numchild="0",value="\\"label\\" = \\"Gr\\303\\266\\303\\237e \\342\\234\\223\\""'

status=0
for locale in POSIX C.UTF-8; do
    log=$work/$locale.log
    env -u LANG -u LANGUAGE LC_ALL="$locale" timeout 120 "$gdb" --interpreter=mi -nx -iex "set auto-load safe-path $prefix" \
        -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load" -iex "set environment LD_LIBRARY_PATH=$prefix/$libdir" \
        "$subject" <<< "$commands" > "$log" 2>&1
    code=$?
    problems=()
    [ $code -eq 0 ] || problems+=("gdb ended with $code")
    grep -aq -e 'Python Exception' -e 'internal-error' -e '^\^error' "$log" && problems+=("an error")
    label=label_POSIX
    [ "$locale" = POSIX ] || label=label_UTF8
    for check in "${checks[@]}" "text outside ASCII|${!label}"; do
        grep -aEq -- "${check#*|}" "$log" || problems+=("${check%%|*}")
    done
    # As many arguments as gdb's limit, never one more.
    listed=$(grep -a '^\^done,numchild=.*name="whole\.' "$log" | grep -o 'name="whole\.[^"]*"' | grep -vc '"whole\.summary"')
    [ "$listed" = 200 ] || problems+=("$listed arguments listed where the limit is 200")
    if [ ${#problems[@]} -gt 0 ]; then
        printf '%s (%s): not as expected: %s\n' "$gdb" "$locale" "$(IFS=';'; echo "${problems[*]}")"
        cat "$log"
        status=1
    fi
done
[ $status -eq 0 ] && echo "through gdb's MI: the events' summaries, arguments by name, the registry's event types and a QList of arguments, in the POSIX locale and in C.UTF-8"
exit $status
