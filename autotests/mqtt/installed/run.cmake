# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the MQTT bridge's tests against an installed bridge and runs them:
# the test starts brokers of its own and its peers. Called as
#   cmake -DPREFIX=... -DWORK_DIR=... -DPACKAGE=<the bridge's CMake package>
#         -DQT_MAJOR_VERSION=5|6 -P run.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../../run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK_DIR}" -G Ninja
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCORVANE_MQTT_PACKAGE=${PACKAGE}" "-DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}")
run("${WORK_DIR}/tst_mqttbridge")
