# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# corvane_read_catalogue(<identifiers> <named>): the catalogue's identifiers
# in registration order, and those of them that the name table knows, read
# from the library's public list (<CorvaneEventCatalogue>), for the layers
# that generate code from it. Stops where the list cannot be read.
get_filename_component(CORVANEEVENT_CATALOGUE_HEADER "${CMAKE_CURRENT_LIST_DIR}/../include/CorvaneEvent/corvaneeventcatalogue.h" ABSOLUTE)
function(corvane_read_catalogue identifiers named)
    set(header "${CORVANEEVENT_CATALOGUE_HEADER}")
    file(READ "${header}" text)
    # The macro's body: from its #define to the first line without a
    # continuation.
    string(REGEX MATCH "#define CORVANEEVENT_CATALOGUE\\(NAMED, UNNAMED\\)([^\n]*\\\\\n)+[^\n]*\n" body "${text}")
    string(REGEX MATCHALL "(UN)?NAMED\\([A-Za-z_][A-Za-z0-9_]*\\)" entries "${body}")
    set(all "")
    set(known "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\((.*)\\)" "\\1" identifier "${entry}")
        list(APPEND all "${identifier}")
        if(entry MATCHES "^NAMED")
            list(APPEND known "${identifier}")
        endif()
    endforeach()
    if(NOT all)
        message(FATAL_ERROR "no catalogue entries read from ${header}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    set(${identifiers} "${all}" PARENT_SCOPE)
    set(${named} "${known}" PARENT_SCOPE)
endfunction()
