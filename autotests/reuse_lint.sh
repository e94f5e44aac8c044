#!/bin/sh
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Every file of the tree says its copyright and licence, as REUSE asks. In
# a git work tree reuse leaves out what git ignores (the builds); a tree
# without git is read from a copy without its builds.
#   reuse_lint.sh REUSE SOURCE_DIR
set -eu
reuse=$1 source=$2
# reuse reads files in processes of its own, which need a writable
# /dev/shm (a chroot that binds /dev alone has none): without one it reads
# them in this one.
options=
if ! [ -d /dev/shm ] || ! [ -w /dev/shm ]; then
    options=--no-multiprocessing
fi
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    cd "$source"
    # shellcheck disable=SC2086
    exec "$reuse" $options lint
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$source/scripts/copy-tree" "$dir/tree"
cd "$dir/tree"
# shellcheck disable=SC2086
"$reuse" $options lint
