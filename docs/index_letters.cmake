# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Mends the letter bar of Doxygen's alphabetical index pages: Doxygen 1.17
# links "~" as #index_~ where the anchor is index__7E, and links letters
# that a page has no entry for. Each letter links to its entry where the
# page has one, and stands as plain text where it has none. Called as
#   cmake -DHTML=<folder> -P index_letters.cmake

cmake_policy(VERSION 3.16)

file(GLOB pages "${HTML}/*.html")
foreach(page IN LISTS pages)
    file(READ "${page}" text)
    string(REGEX MATCHALL "<a class=\"qindex\" href=\"#index_[^\"]*\">[^<]*</a>" links "${text}")
    set(mended "${text}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^<a class=\"qindex\" href=\"#([^\"]*)\">([^<]*)</a>$" "\\1" anchor "${link}")
        string(REGEX REPLACE "^<a class=\"qindex\" href=\"#([^\"]*)\">([^<]*)</a>$" "\\2" letter "${link}")
        string(REPLACE "~" "_7E" encoded "${anchor}")
        string(FIND "${text}" "id=\"${anchor}\"" at)
        string(FIND "${text}" "id=\"${encoded}\"" encoded_at)
        if(NOT at EQUAL -1)
            continue()
        elseif(NOT encoded_at EQUAL -1)
            string(REPLACE "${link}" "<a class=\"qindex\" href=\"#${encoded}\">${letter}</a>" mended "${mended}")
        else()
            string(REPLACE "${link}" "${letter}" mended "${mended}")
        endif()
    endforeach()
    if(NOT mended STREQUAL text)
        file(WRITE "${page}" "${mended}")
    endif()
endforeach()
