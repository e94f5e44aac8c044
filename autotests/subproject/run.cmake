# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Configures, builds and tests the parent project beside this file, which
# uses the library through add_subdirectory(). Called as
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCLIENT_SOURCE=... -DQT_MAJOR_VERSION=...
#         -DCXX=... -DGENERATOR=... -P run.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

set(configure "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCORVANEEVENT_SOURCE_DIR=${SOURCE_DIR}" "-DCLIENT_SOURCE=${CLIENT_SOURCE}" "-DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}")
file(REMOVE_RECURSE "${WORK_DIR}")

run(${configure} -B "${WORK_DIR}/default")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/default")
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/default" --output-on-failure)
if(NOT output MATCHES "100% tests passed, 0 tests failed out of 1\n")
    message(FATAL_ERROR "the parent's only test is its own:\n${output}")
endif()
message(STATUS "the parent builds and runs, with its one test only")

# A parent that asks for the tool gets it.
run(${configure} -B "${WORK_DIR}/with-tool" -DCORVANEEVENT_BUILD_TOOLS=ON -DEXPECT_TOOL=ON)
message(STATUS "a parent that asks for the tool gets it")
