# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Makes the tag file the same from any build folder: each <path> of a
# header names the folder it is installed in (CorvaneEvent/,
# CorvaneEventDBus/ or CorvaneEventMqtt/, under the include root), not the
# folder of the tree or build it was read from. Called as
#   cmake -DTAGS=<file> -DSOURCE_FOLDER=<headers/> -DBUILD_FOLDER=<generated headers/>
#         [-DDBUS_FOLDER=<the D-Bus bridge's headers/>] [-DMQTT_FOLDER=<the MQTT bridge's headers/>] -P tags.cmake

file(READ "${TAGS}" tags)
if(DBUS_FOLDER)
    string(REPLACE "<path>${DBUS_FOLDER}</path>" "<path>CorvaneEventDBus/</path>" tags "${tags}")
endif()
if(MQTT_FOLDER)
    string(REPLACE "<path>${MQTT_FOLDER}</path>" "<path>CorvaneEventMqtt/</path>" tags "${tags}")
endif()
foreach(folder "${SOURCE_FOLDER}" "${BUILD_FOLDER}")
    string(REPLACE "<path>${folder}</path>" "<path>CorvaneEvent/</path>" tags "${tags}")
endforeach()
if(tags MATCHES "<path>/")
    message(FATAL_ERROR "${TAGS} still names a folder of this machine: ${CMAKE_MATCH_0}")
endif()
file(WRITE "${TAGS}" "${tags}")
