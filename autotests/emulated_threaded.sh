#!/bin/sh
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs a threaded program of a cross build (a QTest program, or the demo)
# under the emulator.
#   emulated_threaded.sh PROBE PROGRAM EMULATOR [EMULATOR ARGUMENTS...]
# QTest starts a watchdog thread, and some emulators hang or crash on
# starting a thread (qemu-user with -L pointed at Debian's cross folders
# hangs on arm64 and crashes on armhf). So PROBE, a program that starts one,
# runs first (once per build folder; the answer is kept beside it): when it
# does not finish, or is killed by a signal, the program is reported as
# skipped (exit 77), never as passed. A program that then does not finish in
# time fails.
set -u
probe=$1
program=$2
shift 2
answer="$probe.answer"
if [ ! -f "$answer" ]; then
    timeout -k 5 20 "$@" "$probe"
    echo $? > "$answer.$$" && mv "$answer.$$" "$answer"
fi
status=$(cat "$answer")
if [ "$status" -eq 124 ]; then
    echo "skipped: the emulator ($1) hangs on starting a thread"
    exit 77
elif [ "$status" -gt 128 ]; then
    echo "skipped: the emulator ($1) crashes on starting a thread (signal $((status - 128)))"
    exit 77
elif [ "$status" -ne 0 ]; then
    echo "the thread probe failed under the emulator ($1)"
    exit 1
fi
timeout -k 5 300 "$@" "$program"
status=$?
[ $status -eq 124 ] && echo "failed: $program did not finish within 300 seconds"
exit $status
