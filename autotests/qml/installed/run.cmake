# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the QML tests against an installed library and runs them in the
# offscreen platform against the installed QML module. Called as
#   cmake -DPREFIX=... -DWORK_DIR=... -DPACKAGE=<CMake package>
#         -DQT_MAJOR_VERSION=5|6 [-DIMPORT_DIR=<QML folder>] -P run.cmake
# Without IMPORT_DIR the module must be where Qt looks by itself.

include("${CMAKE_CURRENT_LIST_DIR}/../../run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK_DIR}" -G Ninja
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCORVANE_PACKAGE=${PACKAGE}" "-DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}")
set(environment QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QML_DISABLE_DISK_CACHE=1)
if(IMPORT_DIR)
    list(APPEND environment "QML_IMPORT_PATH=${IMPORT_DIR}" "QML2_IMPORT_PATH=${IMPORT_DIR}")
endif()
run("${CMAKE_COMMAND}" -E env ${environment} "${WORK_DIR}/tst_qml")
