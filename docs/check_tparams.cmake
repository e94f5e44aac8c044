# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Every template parameter of a documented template is documented: each
# Doxygen comment (/** ... */) that stands right before a template<...>
# has an @tparam line for each of its parameters. (Doxygen 1.9.4 does not
# warn where one is missing.) Called as
#   cmake -DHEADERS=<header;...> -P check_tparams.cmake

cmake_policy(VERSION 3.16)

set(failures "")
foreach(header IN LISTS HEADERS)
    file(READ "${header}" text)
    # A comment, then only blanks, then the template's parameter list.
    string(REGEX MATCHALL "/\\*\\*([^*]|\\*+[^*/])*\\*+/[ \t\r\n]*template<[^>]*>" documented "${text}")
    foreach(block IN LISTS documented)
        string(REGEX MATCH "template<[^>]*>$" parameters "${block}")
        string(REGEX MATCHALL "(typename|class)[ \t]+[A-Za-z_][A-Za-z0-9_]*" names "${parameters}")
        foreach(name IN LISTS names)
            string(REGEX REPLACE "^(typename|class)[ \t]+" "" name "${name}")
            if(NOT block MATCHES "[@\\\\]tparam[ \t]+${name}[ \t\r\n]")
                get_filename_component(file "${header}" NAME)
                list(APPEND failures "${file}: template parameter ${name} has no @tparam in its comment")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "undocumented template parameters:\n  ${failures}")
endif()
message(STATUS "every documented template's parameters have their @tparam")
