#!/bin/sh
# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Fails when the core library needs a shared library other than QtCore and
# the C and C++ runtimes, in any build (a sanitizers' build too).
set -eu
lib=$1
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
    echo "no dependencies found in $lib"
    exit 1
fi
stray=$(printf '%s\n' "$needed" | grep -vE '^(libQt[56]Core\.so\.[56]|libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux[-a-z0-9_.]*\.so\.[0-9]+)$' || true)
if [ -n "$stray" ]; then
    echo "$lib needs more than QtCore and the C and C++ runtimes:"
    printf '%s\n' "$stray"
    exit 1
fi
printf '%s\n' "$needed" | tr '\n' ' ' | sed 's/ $/: QtCore and the runtimes only\n/'
