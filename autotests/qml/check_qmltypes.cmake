# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The Qt 5 module's plugins.qmltypes, written by hand from a template, says
# what the plugin registers: it is compared with what qmlplugindump reads
# from the loaded plugin, comments and dependencies aside.
#   cmake -DQMLPLUGINDUMP=... -DIMPORT_DIR=... -DQMLTYPES=... -P check_qmltypes.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
        "${QMLPLUGINDUMP}" -nonrelocatable Corvane.Events 1.0 "${IMPORT_DIR}"
    OUTPUT_VARIABLE dumped RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "qmlplugindump failed (${status})")
endif()
file(READ "${QMLTYPES}" written)
foreach(text dumped written)
    string(REGEX REPLACE "//[^\n]*" "" ${text} "${${text}}")
    string(REGEX REPLACE "dependencies: [^\n]*" "" ${text} "${${text}}")
    string(REGEX REPLACE "\n[ \n]*" "\n" ${text} "${${text}}")
    string(STRIP "${${text}}" ${text})
endforeach()
if(NOT dumped STREQUAL written)
    file(WRITE "${QMLTYPES}.dumped" "${dumped}\n")
    file(WRITE "${QMLTYPES}.written" "${written}\n")
    message(FATAL_ERROR "${QMLTYPES} differs from what qmlplugindump reads from the plugin: compare ${QMLTYPES}.written with ${QMLTYPES}.dumped")
endif()
