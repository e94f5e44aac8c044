#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Run by benchmarks/run: a mosquitto of its own on a free loopback port, one
# receiver and one sender of mqtt_delivery, each under callgrind, and
# prints the instructions of each: "SENDER RECEIVER".
#   mqtt_pair.sh MOSQUITTO MQTT_DELIVERY bridge|handwritten COUNT [QOS [GAP_US]]
# With COUNT prefixed by "time:", runs both natively and prints the events
# per second from the sender's start to the receiver's end; with "latency:",
# natively, the receiver's median and 99th percentile in microseconds.
set -euo pipefail
# The broker, and the port it was given, are autotests/mqtt/with-broker.sh's;
# a queue without a bound lets a burst of QoS 1 events through whole.
if [ "$#" -lt 2 ] || [ "${*: -2:1}" != --port ]; then
    MOSQUITTO_EXTRA="max_queued_messages 0" exec sh "$(dirname "$0")/../autotests/mqtt/with-broker.sh" "$1" bash "$0" "$@"
fi
port=${*: -1}
set -- "${@:1:$#-2}"
program=$2 kind=$3 count=$4 qos=${5:-0} gap=${6:-0}
mode=callgrind
case $count in time:*) mode=time; count=${count#time:} ;; latency:*) mode=latency; count=${count#latency:} ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { # side log
    if [ "$mode" = callgrind ]; then
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$1" "$kind" "$count" "$port" "$qos" "$gap" >"$2.out" 2>"$2"
    else
        "$program" "$1" "$kind" "$count" "$port" "$qos" "$gap" >"$2.out" 2>"$2"
    fi
}
collected() { sed -nE 's/.*Collected : ([0-9]+).*/\1/p' "$1"; }
run receive "$work/receiver" &
receiver=$!
until grep -q '^ready' "$work/receiver.out" 2>/dev/null; do sleep 0.02; done
started=$(date +%s.%N)
run send "$work/sender"
wait "$receiver"
ended=$(date +%s.%N)
case $mode in
time) awk -v n="$count" -v a="$started" -v b="$ended" 'BEGIN { printf "%d\n", n / (b - a) }' ;;
latency) tail -n 1 "$work/receiver.out" | awk '{ print $3, $4 }' ;;
*) echo "$(collected "$work/sender") $(collected "$work/receiver")" ;;
esac
