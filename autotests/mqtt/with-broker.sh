#!/bin/sh
# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs a program with a mosquitto of its own on a free loopback port, which
# it is given as "--port PORT" after its arguments, and stops the broker
# after it.  Usage: with-broker.sh MOSQUITTO PROGRAM [ARGUMENT...]
# MOSQUITTO_EXTRA, if set, is a line added to the broker's configuration.
set -u
mosquitto=$1
shift
work=$(mktemp -d)
trap 'kill "$broker" 2>/dev/null; wait "$broker" 2>/dev/null; rm -rf "$work"' EXIT
for try in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
    printf 'listener %s 127.0.0.1\nallow_anonymous true\nlog_type error\n%s\n' "$port" "${MOSQUITTO_EXTRA:-}" > "$work/mosquitto.conf"
    [ "$(id -u)" -eq 0 ] && echo "user root" >> "$work/mosquitto.conf"
    "$mosquitto" -c "$work/mosquitto.conf" &
    broker=$!
    sleep 0.5
    kill -0 "$broker" 2>/dev/null && break
done
"$@" --port "$port"
