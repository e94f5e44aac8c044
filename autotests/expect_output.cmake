# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs the command given after this script's name, and passes where it ends
# with status 0 and what it printed (standard output and error together)
# matches EXPECT: ctest's own match of the output alone would pass a program
# that prints the right thing and then crashes. A command that ends with 77
# (emulated_threaded.sh's "skipped") says "skipped:", which the test takes
# as a skip (SKIP_REGULAR_EXPRESSION).
#   cmake -DEXPECT=<regex> -P expect_output.cmake <command> [<argument>...]
set(command "")
set(after_script OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(after_script)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} MATCHES "expect_output\\.cmake$")
        set(after_script ON)
    endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 77)
    message("skipped: the command said it cannot run here")
    return()
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the command ended with ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "the command did not print what it should")
endif()
