#!/bin/sh
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Fails when the library exports a symbol that is not one of its own classes'
# members or its QDebug operators: everything else stays hidden.
set -eu
lib=$1
symbols=$(nm -D --defined-only "$lib" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | c++filt)
if [ -z "$symbols" ]; then
    echo "no exported symbols found in $lib"
    exit 1
fi
stray=$(printf '%s\n' "$symbols" | grep -vE \
    -e '^(CorvaneEvent|CorvaneEventArg|EventHelper)::' \
    -e '^(vtable|typeinfo|typeinfo name) for CorvaneEvent$' \
    -e '^operator<<\(QDebug, (CorvaneEvent|CorvaneEventArg) const[&*]\)$' || true)
if [ -n "$stray" ]; then
    echo "exported symbols that do not belong to the library's interface:"
    printf '%s\n' "$stray"
    exit 1
fi
printf '%s\n' "$symbols" | grep -c . | sed 's/$/ exported symbols, all of the interface/'
