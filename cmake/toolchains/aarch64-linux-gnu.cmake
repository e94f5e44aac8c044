# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Cross-builds for 64-bit ARM Linux (Debian's arm64) with Debian's cross
# toolchain and the arm64 Qt development packages:
#   apt-get install crossbuild-essential-arm64 qtbase5-dev:arm64 qt6-base-dev:arm64 qemu-user
#   cmake -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CORVANEEVENT_TARGET_TRIPLET aarch64-linux-gnu)
set(CORVANEEVENT_TARGET_PROCESSOR aarch64)
set(CORVANEEVENT_TARGET_EMULATOR qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake")
