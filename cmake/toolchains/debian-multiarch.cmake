# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# What the Debian cross toolchain files share: the target's compilers, its
# libraries in /usr/lib/<triplet> beside the build machine's (multiarch),
# host tools (moc) from the build machine's Qt, and qemu-user to run the
# target's programs in tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CORVANEEVENT_TARGET_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${CORVANEEVENT_TARGET_TRIPLET})
set(CMAKE_C_COMPILER ${CORVANEEVENT_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CORVANEEVENT_TARGET_TRIPLET}-g++)

# Libraries, headers and packages are looked for in the cross toolchain's
# folder as well as in the multiarch ones of /usr; programs are the build
# machine's.
set(CMAKE_FIND_ROOT_PATH "/usr/${CORVANEEVENT_TARGET_TRIPLET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config of the target's packages: Debian's <triplet>-pkg-config.
if(NOT PKG_CONFIG_EXECUTABLE AND EXISTS "/usr/bin/${CORVANEEVENT_TARGET_TRIPLET}-pkg-config")
    set(PKG_CONFIG_EXECUTABLE "/usr/bin/${CORVANEEVENT_TARGET_TRIPLET}-pkg-config" CACHE FILEPATH "pkg-config for the target")
endif()

# Qt 6 takes its tools from a Qt of the build machine.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
endif()

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(CORVANEEVENT_EMULATOR ${CORVANEEVENT_TARGET_EMULATOR})
    if(CORVANEEVENT_EMULATOR)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${CORVANEEVENT_EMULATOR}")
    endif()
endif()
