# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Cross-builds for 32-bit ARM Linux with hardware floating point (Debian's
# armhf) with Debian's cross toolchain and the armhf Qt development packages:
#   apt-get install crossbuild-essential-armhf qtbase5-dev:armhf qt6-base-dev:armhf qemu-user
#   cmake -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CORVANEEVENT_TARGET_TRIPLET arm-linux-gnueabihf)
set(CORVANEEVENT_TARGET_PROCESSOR arm)
set(CORVANEEVENT_TARGET_EMULATOR qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake")
