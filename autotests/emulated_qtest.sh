#!/bin/sh
# Runs a QTest program of a cross build under the emulator.
#   emulated_qtest.sh PROBE TEST EMULATOR [EMULATOR ARGUMENTS...]
# QTest starts a watchdog thread, and some emulators hang on starting a
# thread. So PROBE, a program that starts one, runs first (once per build
# folder; the answer is kept beside it): when it does not finish, the test
# is reported as skipped (exit 77), never as passed. A test that then does
# not finish in time fails.
set -u
probe=$1
test=$2
shift 2
answer="$probe.answer"
if [ ! -f "$answer" ]; then
    timeout -k 5 20 "$@" "$probe"
    echo $? > "$answer.$$" && mv "$answer.$$" "$answer"
fi
case $(cat "$answer") in
    0) ;;
    124)
        echo "skipped: the emulator ($1) hangs on starting a thread, which QTest does"
        exit 77 ;;
    *)
        echo "the thread probe failed under the emulator ($1)"
        exit 1 ;;
esac
timeout -k 5 300 "$@" "$test"
status=$?
[ $status -eq 124 ] && echo "failed: $test did not finish within 300 seconds"
exit $status
