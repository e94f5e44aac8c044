#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# gdb's printers as a collection: one subprinter per type, named after it,
# that gdb lists, disables and enables on its own, as Qt Creator and users
# do with info/disable/enable pretty-printer. gdb stops the subject program
# in corvane_stop_here(), runs each step, and what the step prints must
# match its pattern.
#   collection.sh GDB SUBJECT PREFIX LIBDIR WORKDIR
set -uo pipefail
gdb=$1 subject=$2 prefix=$3 libdir=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
load=(-nx -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load")

# NAME|GDB COMMANDS, separated by ;;|A PATTERN THE STEP'S OUTPUT MUST MATCH
# (grep -E, on its lines joined with ~)
steps=(
    "listed|info pretty-printer|~  corvaneevent~ +CorvaneEvent~ +CorvaneEventArg~ +EventHelper~"
    "all enabled|print *argument;;print *alarm;;print \$corvane_registry()|= \"text\" = .*= CorvaneEvent alarmEvent .*= EventHelper, 4 event types"
    "argument off|disable pretty-printer .* corvaneevent;CorvaneEventArg;;print *argument;;print *alarm|1 printer disabled~.*= \\{_name = .*= CorvaneEvent alarmEvent "
    "argument off, listed|info pretty-printer|~  corvaneevent~ +CorvaneEvent~ +CorvaneEventArg \\[disabled\\]~ +EventHelper~"
    "event off|disable pretty-printer .* corvaneevent;CorvaneEvent\$;;print *alarm;;print *delivered;;print \$corvane_registry()|1 printer disabled~.*= \\{<QEvent> = .*= (<incomplete type>|\\{).*= EventHelper, 4 event types"
    "enabled again|enable pretty-printer .* corvaneevent;.*;;print *argument;;print *delivered|2 printers enabled~.*= \"text\" = .*= CorvaneEvent alarmEvent "
    "all off, as Qt Creator starts|disable pretty-printer .* .*;;print *alarm;;print \$corvane_registry()|printers disabled~.*= \\{<QEvent> = .*= \\{.*_listeners = "
)

status=0
for step in "${steps[@]}"; do
    IFS='|' read -r name commands pattern <<<"$step"
    arguments=()
    while IFS= read -r command; do
        arguments+=(-ex "$command")
    done < <(sed 's/;;/\n/g' <<<"$commands")
    # The steps build on one another: each runs after those before it.
    all+=(-ex "echo @@@ $name\\n" "${arguments[@]}")
done
env -u LANG -u LANGUAGE LC_ALL=C.UTF-8 timeout 120 "$gdb" -batch "${load[@]}" -ex "set environment LD_LIBRARY_PATH=$prefix/$libdir" \
    -ex "break corvane_stop_here" -ex run -ex "echo @@@ start\\n" "${all[@]}" -ex "echo @@@ done\\n" "$subject" > "$work/gdb.log" 2>&1
for step in "${steps[@]}"; do
    IFS='|' read -r name commands pattern <<<"$step"
    output=$(sed -n "/^@@@ $name\$/,/^@@@ /p" "$work/gdb.log" | sed '1d;$d')
    if ! printf '~%s~' "$output" | tr '\n' '~' | grep -Eq "$pattern"; then
        echo "step '$name': printed otherwise than /$pattern/:"
        printf '%s\n' "$output"
        status=1
    fi
done
grep -q '^@@@ done$' "$work/gdb.log" || { echo "gdb did not get to the end; all it printed:"; cat "$work/gdb.log"; status=1; }
if grep -E 'Python Exception|Traceback' "$work/gdb.log"; then
    status=1
fi
[ $status -eq 0 ] && echo "gdb listed, disabled and enabled the three printers one by one"
exit $status
