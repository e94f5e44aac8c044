#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Run by benchmarks/run on a session bus of its own (dbus-run-session): one
# receiver and one sender of dbus_delivery, each under callgrind, and
# prints the instructions of each: "SENDER RECEIVER".
#   dbus_pair.sh DBUS_DELIVERY bridge|bridge-both|named|typed COUNT
# With COUNT prefixed by "time:", runs both natively and prints the events
# per second from the sender's start to the receiver's end instead.
set -euo pipefail
program=$1 kind=$2 count=$3
timed=false
if [[ $count == time:* ]]; then
    timed=true
    count=${count#time:}
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # side log
    if $timed; then
        "$program" "$1" "$kind" "$count" >"$2.out" 2>"$2"
    else
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$1" "$kind" "$count" >"$2.out" 2>"$2"
    fi
}
collected() { sed -nE 's/.*Collected : ([0-9]+).*/\1/p' "$1"; }

run receive "$work/receiver" &
receiver=$!
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.corvaneevent.Bench 2>/dev/null | grep -q 'boolean true'; do
    sleep 0.05
done
started=$(date +%s.%N)
run send "$work/sender"
wait "$receiver"
ended=$(date +%s.%N)
if $timed; then
    awk -v n="$count" -v a="$started" -v b="$ended" 'BEGIN { printf "%d\n", n / (b - a) }'
else
    echo "$(collected "$work/sender") $(collected "$work/receiver")"
fi
