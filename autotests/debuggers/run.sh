#!/bin/bash
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The gdb printers, as gdb loads them by itself for the installed library:
# gdb stops the subject program in corvane_stop_here(), prints what
# commands.gdb asks for, and must print the expected text (addresses aside).
# Then gdb writes a core file of that stop, and must print the same from it.
# With an emulator (qemu-user), the program runs under the emulator's gdb
# stub and gdb connects to it; the core file is left out there. gdb runs in
# the POSIX locale, where it escapes text outside ASCII, and in C.UTF-8,
# where it shows it.
#   run.sh GDB SUBJECT PREFIX LIBDIR OPAQUE EXPECTED COMMANDS WORKDIR [EMULATOR...]
# OPAQUE is how the value of a user-registered type prints with this Qt.
set -euo pipefail
gdb=$1 subject=$2 prefix=$3 libdir=$4 opaque=$5 expected=$6 commands=$7 work=$8
shift 8
rm -rf "$work"
mkdir -p "$work"

# Only the installed tree's auto-load folder, which gdb is told to trust.
load=(-nx -iex "set auto-load safe-path $prefix" -iex "set auto-load scripts-directory $prefix/share/gdb/auto-load")
library_path="LD_LIBRARY_PATH=$prefix/$libdir"

# printed LOG: what gdb printed between the markers of commands.gdb, with
# the addresses, which change from run to run, left out.
printed() {
    sed -n '/^@@@ printed$/,/^@@@ end$/p' "$1" | sed -e '1d' -e '$d' | sed -E 's/0x[0-9a-f]{2,}/0xADDRESS/g'
}

compare() { # WHAT LOG
    if ! diff -u "$work/expected-$locale.txt" <(printed "$2"); then
        echo "gdb printed otherwise $1; all it printed:"
        cat "$2"
        exit 1
    fi
}

for locale in POSIX C.UTF-8; do
    if [ "$locale" = POSIX ]; then
        label='Gr\\366\\337e \\x2713'
    else
        label='Größe ✓'
    fi
    sed -e "s/@OPAQUE@/$opaque/" -e "s/@LABEL@/$label/" "$expected" > "$work/expected-$locale.txt"
    in_locale=(env -u LANG -u LANGUAGE LC_ALL="$locale")
    log=$work/$locale
    if [ $# -eq 0 ]; then
        "${in_locale[@]}" "$gdb" -batch "${load[@]}" -ex "set environment $library_path" -ex "break corvane_stop_here" -ex run \
            -x "$(realpath "$commands")" -ex "gcore $log-subject.core" "$subject" > "$log-live.log" 2>&1 || true
        compare "in the live process ($locale)" "$log-live.log"
        "${in_locale[@]}" "$gdb" -batch "${load[@]}" -x "$(realpath "$commands")" "$subject" "$log-subject.core" > "$log-core.log" 2>&1 || true
        compare "from the core file ($locale)" "$log-core.log"
    else
        port=$((20000 + RANDOM % 20000))
        "$@" -g "$port" -E "$library_path" "$subject" > "$log-subject.log" 2>&1 &
        emulated=$!
        "${in_locale[@]}" "$gdb" -batch "${load[@]}" -iex "set sysroot /" -iex "set tcp connect-timeout 30" -ex "target remote :$port" \
            -ex "break corvane_stop_here" -ex continue -x "$(realpath "$commands")" -ex kill "$subject" > "$log-live.log" 2>&1 || true
        kill "$emulated" 2>/dev/null || true
        wait "$emulated" 2>/dev/null || true
        compare "through the emulator's gdb stub ($locale)" "$log-live.log"
    fi
done
if [ $# -eq 0 ]; then
    echo "gdb printed the events, the argument and the registry, live and from a core file, in the POSIX locale and in C.UTF-8"
else
    echo "gdb printed the events, the argument and the registry through the emulator's gdb stub ($1), in the POSIX locale and in C.UTF-8"
fi
