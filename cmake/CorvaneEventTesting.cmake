# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# corvane_expect_output(<test> <target> <regex> [<argument>...]): registers
# the program <target>, run with the arguments, as the test <test>, which
# passes where the program ends with status 0 and prints what <regex>
# matches (autotests/expect_output.cmake). In a cross build a program
# without arguments runs through autotests/emulated_threaded.sh, which
# skips it where the emulator cannot start threads; others through the
# emulator.
function(corvane_expect_output test target regex)
    set(run "${CMAKE_COMMAND}" "-DEXPECT=${regex}" -P "${PROJECT_SOURCE_DIR}/autotests/expect_output.cmake")
    if(TARGET thread_probe AND NOT ARGN)
        add_test(NAME ${test}
            COMMAND ${run} sh "${PROJECT_SOURCE_DIR}/autotests/emulated_threaded.sh" $<TARGET_FILE:thread_probe> $<TARGET_FILE:${target}>
                ${CMAKE_CROSSCOMPILING_EMULATOR})
    else()
        add_test(NAME ${test} COMMAND ${run} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${ARGN})
    endif()
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)skipped: ")
endfunction()
