# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The main answers of corvane-events, with their exit codes, run through the
# emulator of a cross build.
#   cmake -DTOOL=<corvane-events> [-DEMULATOR=<emulator>] -P tool_answers.cmake

function(expect code pattern)
    execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result STREQUAL "${code}" OR NOT output MATCHES "${pattern}")
        list(JOIN ARGN " " arguments)
        message(FATAL_ERROR "corvane-events ${arguments}: exit ${result}, expected ${code}\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

expect(0 "^[0-9]+\n$" id valueChange)
string(STRIP "${output}" number)
expect(0 "^valueChange\n$" name ${number})
expect(0 "\"name\": \"valueChange\"" --json name ${number})
expect(0 "valueChange" list)
expect(1 "^$" id noSuchEvent)
expect(1 "^$" name 1000)
expect(2 "^$" name 0x10)
expect(2 "^$" name " 7")
expect(2 "^$" name -7)
expect(0 "Usage:" --help-all)
expect(2 "^$" frobnicate)
message(STATUS "valueChange is event type ${number}")
