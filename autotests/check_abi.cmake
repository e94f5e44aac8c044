# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Compares the library just built with the release whose ABI its SONAME
# promises. The release is built from its sources, kept in abi/, with this
# build's compiler, flags and Qt, so that both libraries are described by
# the same tools from the same headers of Qt: abidiff then reports changes
# of this library alone. Added functions are compatible: they are reported
# and pass. Any other change (a removed or changed symbol, a changed type or
# class layout) fails. Called as
#   cmake -DREFERENCE=<release sources, .tar.gz> -DLIBRARY=<library> -DHEADERS=<dir;...>
#         -DWORK_DIR=... -DCXX=... -DGENERATOR=... -DQT_MAJOR_VERSION=5|6
#         [-DBUILD_TARGET=<target> -DSUBDIR=<its folder> -DHEADER_DIR=<its folder in include/>
#          -DOPTIONS="-D... -D..."] -P check_abi.cmake
# BUILD_TARGET is CorvaneEvent, in src/ with its headers in include/CorvaneEvent,
# unless said; OPTIONS configure the release (the parts it needs built).

cmake_policy(VERSION 3.16)

if(NOT BUILD_TARGET)
    set(BUILD_TARGET CorvaneEvent)
    set(SUBDIR src)
    set(HEADER_DIR CorvaneEvent)
endif()
separate_arguments(OPTIONS UNIX_COMMAND "${OPTIONS}")

include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run("${CMAKE_COMMAND}" -E chdir "${WORK_DIR}" "${CMAKE_COMMAND}" -E tar xzf "${REFERENCE}")
file(GLOB source LIST_DIRECTORIES true "${WORK_DIR}/CorvaneEvent-*")
get_filename_component(release "${source}" NAME)
message(STATUS "building ${release}")
set(build "${WORK_DIR}/build")
run("${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}"
    -DCORVANEEVENT_BUILD_TESTING=OFF -DCORVANEEVENT_BUILD_EXAMPLES=OFF -DCORVANEEVENT_BUILD_TOOLS=OFF ${OPTIONS})
run("${CMAKE_COMMAND}" --build "${build}" --target "${BUILD_TARGET}")

get_filename_component(soname "${LIBRARY}" NAME)
string(REGEX REPLACE "(\\.so\\.[0-9]+).*" "\\1" soname "${soname}")
file(GLOB reference "${build}/${SUBDIR}/${soname}.*")
if(NOT reference)
    message(FATAL_ERROR "${release} builds no ${soname}: the SONAME changed, so abi/ needs the sources of its first release")
endif()

set(headers --headers-dir1 "${source}/include/${HEADER_DIR}" --headers-dir1 "${build}/${SUBDIR}")
foreach(dir IN LISTS HEADERS)
    list(APPEND headers --headers-dir2 "${dir}")
endforeach()
execute_process(COMMAND abidiff ${headers} "${reference}" "${LIBRARY}")
execute_process(COMMAND abidiff --no-added-syms ${headers} "${reference}" "${LIBRARY}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} is not ABI-compatible with ${release} (see above)")
endif()
message(STATUS "${LIBRARY} keeps the ABI of ${release}")
