# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the build in BUILD_DIR and a build of the other Qt major version
# into one prefix. Fails when any file is installed by both builds and not alike; then
# builds and runs the outside client of each build from that prefix.
# Called as
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DQT_MAJOR_VERSION=5|6 -DWERROR=...
#         -DWORK_DIR=... -DCLIENT_DIR=... -DCXX=... -DGENERATOR=... -P coinstall.cmake

cmake_policy(VERSION 3.16)

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

if(QT_MAJOR_VERSION STREQUAL "5")
    set(other 6)
else()
    set(other 5)
endif()
set(build_5 "${BUILD_DIR}")
set(build_6 "${BUILD_DIR}")
set(build_${other} "${WORK_DIR}/build-qt${other}")

message(STATUS "building the Qt ${other} library")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build_${other}}" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQT_MAJOR_VERSION=${other}"
    "-DCORVANEEVENT_WERROR=${WERROR}" -DCORVANEEVENT_BUILD_TESTING=OFF -DCORVANEEVENT_BUILD_EXAMPLES=OFF)
run("${CMAKE_COMMAND}" --build "${build_${other}}")

# Each build alone, for its list of files, then both into one prefix.
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}/alone-5" "${WORK_DIR}/alone-6" "${prefix}")
foreach(version 5 6)
    run("${CMAKE_COMMAND}" --install "${build_${version}}" --prefix "${WORK_DIR}/alone-${version}")
    file(GLOB_RECURSE files_${version} LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/alone-${version}" "${WORK_DIR}/alone-${version}/*")
    list(LENGTH files_${version} count)
    message(STATUS "the Qt ${version} build installs ${count} files")
    run("${CMAKE_COMMAND}" --install "${build_${version}}" --prefix "${prefix}")
endforeach()

# A file both builds install is one the two must write alike (the D-Bus
# interface's description, say); any other is a clash.
set(shared "")
foreach(file IN LISTS files_5)
    if(file IN_LIST files_6)
        file(SHA256 "${WORK_DIR}/alone-5/${file}" hash_5)
        file(SHA256 "${WORK_DIR}/alone-6/${file}" hash_6)
        if(hash_5 STREQUAL hash_6)
            message(STATUS "both builds install the same ${file}")
        else()
            list(APPEND shared "${file}")
        endif()
    endif()
endforeach()
if(shared)
    string(REPLACE ";" "\n  " shared "${shared}")
    message(FATAL_ERROR "installed by both builds, not alike:\n  ${shared}")
endif()

foreach(version 5 6)
    if(version STREQUAL "5")
        set(pkgconfig CorvaneEvent)
    else()
        set(pkgconfig CorvaneEventQt6)
    endif()
    run("${CMAKE_COMMAND}" "-DPREFIX=${prefix}" "-DWORK_DIR=${WORK_DIR}/clients-qt${version}" "-DCLIENT_DIR=${CLIENT_DIR}"
        "-DCXX=${CXX}" "-DGENERATOR=${GENERATOR}" "-DPACKAGE=CorvaneEventQt${version}" "-DPKGCONFIG=${pkgconfig}"
        "-DQT_MAJOR_VERSION=${version}" -P "${CMAKE_CURRENT_LIST_DIR}/run.cmake")
endforeach()
message(STATUS "both builds installed side by side; their clients build and run")
