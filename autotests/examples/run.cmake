# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds an example as a user does who copies its folder, against an
# installed library, and runs it: it must end with status 0 and print, on
# standard output alone, what EXPECT matches. Called as
#   cmake -DEXAMPLE=<folder> -DPROGRAM=<name> -DEXPECT=<regex> -DPREFIX=...
#         -DWORK_DIR=... -DQT_MAJOR_VERSION=5|6 -DGENERATOR=... -DCXX=...
#         [-DRUNNER=<program to run it through>] [-DARGUMENTS=<list>]
#         [-DIMPORT_DIR=<QML folder>] -P run.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${EXAMPLE}" DESTINATION "${WORK_DIR}")
get_filename_component(name "${EXAMPLE}" NAME)
set(source "${WORK_DIR}/${name}")
run("${CMAKE_COMMAND}" -S "${source}" -B "${source}/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}")
run("${CMAKE_COMMAND}" --build "${source}/build")

# Offscreen, as the docs run it, and nothing else of the environment set.
set(environment QT_QPA_PLATFORM=offscreen)
if(IMPORT_DIR)
    list(APPEND environment "QML_IMPORT_PATH=${IMPORT_DIR}" "QML2_IMPORT_PATH=${IMPORT_DIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=QT_QUICK_BACKEND ${environment} ${RUNNER} "${source}/build/${PROGRAM}" ${ARGUMENTS}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "${PROGRAM} did not print what it should")
endif()
