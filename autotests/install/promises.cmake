# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Checks what an installed build promises its users, beyond building a
# client: the library's file names and SONAME, the version that pkg-config
# reports, the versions that the CMake packages accept and refuse, and the
# man page beside the tool. Called as
#   cmake -DPREFIX=... -DLIBDIR=... -DBINDIR=... -DMANDIR=... -DPACKAGES=<CMake package;...>
#         -DPKGCONFIG=<module> -DLIBRARY=<library name> -DVERSION=<x.y.z> -DWORK_DIR=...
#         -DGENERATOR=... -DCXX=... -P promises.cmake

cmake_policy(VERSION 3.16)

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
# Versions a client may ask for: older, this one, and newer.
set(requests 0.9 1.0 ${major}.${minor} ${VERSION} ${major}.${next_minor} ${next_major}.0)
set(failures "")

# The real file carries the whole version; the SONAME, the major one.
set(libdir "${PREFIX}/${LIBDIR}")
set(real "${libdir}/lib${LIBRARY}.so.${VERSION}")
set(soname "lib${LIBRARY}.so.${major}")
if(NOT EXISTS "${real}" OR IS_SYMLINK "${real}")
    list(APPEND failures "the library is not installed as ${real}")
endif()
foreach(link "${soname}" "lib${LIBRARY}.so")
    get_filename_component(target "${libdir}/${link}" REALPATH)
    if(NOT IS_SYMLINK "${libdir}/${link}" OR NOT target STREQUAL real)
        list(APPEND failures "${link} is not a link to lib${LIBRARY}.so.${VERSION}")
    endif()
endforeach()
execute_process(COMMAND readelf -d "${real}" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "Library soname: \\[${soname}\\]")
    list(APPEND failures "the SONAME of ${real} is not ${soname}")
endif()

# pkg-config reports the version, and compares with it.
set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
execute_process(COMMAND pkg-config --modversion ${PKGCONFIG} OUTPUT_VARIABLE reported OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT reported STREQUAL VERSION)
    list(APPEND failures "pkg-config reports version '${reported}' of ${PKGCONFIG}, not ${VERSION}")
endif()
foreach(request IN LISTS requests)
    set(expected 0)
    if(request VERSION_GREATER VERSION)
        set(expected 1)
    endif()
    execute_process(COMMAND pkg-config --atleast-version=${request} ${PKGCONFIG} RESULT_VARIABLE result)
    if(NOT result EQUAL expected)
        list(APPEND failures "pkg-config --atleast-version=${request} ${PKGCONFIG} answers ${result}, not ${expected}")
    endif()
endforeach()

# A client's find_package() accepts any 1.x up to this version, and nothing else.
set(project "${WORK_DIR}/find-versions")
file(REMOVE_RECURSE "${project}")
set(lists "cmake_minimum_required(VERSION 3.16)\nproject(FindVersions LANGUAGES CXX)\n")
foreach(package IN LISTS PACKAGES)
    foreach(request IN LISTS requests)
        string(APPEND lists "find_package(${package} ${request} QUIET)\nmessage(STATUS \"${package} ${request}: \${${package}_FOUND}\")\n")
    endforeach()
endforeach()
file(WRITE "${project}/CMakeLists.txt" "${lists}")
run("${CMAKE_COMMAND}" -S "${project}" -B "${project}/build" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${PREFIX}")
foreach(package IN LISTS PACKAGES)
    foreach(request IN LISTS requests)
        set(expected 1)
        if(request VERSION_LESS 1.0 OR request VERSION_GREATER VERSION)
            set(expected 0)
        endif()
        set(found 0)
        if(output MATCHES "-- ${package} ${request}: ([^\n]*)\n" AND CMAKE_MATCH_1)
            set(found 1)
        endif()
        if(NOT found EQUAL expected)
            list(APPEND failures "find_package(${package} ${request}) finds it: ${found}, expected ${expected}")
        endif()
    endforeach()
endforeach()

# The version header, beside the other headers, says this version.
file(GLOB_RECURSE version_header "${PREFIX}/include/*/corvaneevent_version.h")
if(NOT version_header)
    list(APPEND failures "no corvaneevent_version.h is installed under ${PREFIX}/include")
else()
    file(STRINGS "${version_header}" defines REGEX "^#define CORVANEEVENT_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
    foreach(expected "MAJOR ${major}" "MINOR ${minor}" "PATCH ${patch}" "STRING \"${VERSION}\"")
        if(NOT "#define CORVANEEVENT_VERSION_${expected}" IN_LIST defines)
            list(APPEND failures "${version_header} does not define CORVANEEVENT_VERSION_${expected}")
        endif()
    endforeach()
endif()

# The tool comes with its man page, which names this version.
set(page "${PREFIX}/${MANDIR}/man1/corvane-events.1")
if(EXISTS "${PREFIX}/${BINDIR}/corvane-events")
    if(NOT EXISTS "${page}")
        list(APPEND failures "corvane-events is installed without its man page ${page}")
    else()
        file(STRINGS "${page}" heading REGEX "^\\.TH ")
        if(NOT heading MATCHES "\"CorvaneEvent ${major}\\.${minor}\"")
            list(APPEND failures "the man page names another version: ${heading}")
        endif()
    endif()
elseif(EXISTS "${page}")
    list(APPEND failures "the man page is installed without corvane-events")
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "the installed build breaks its promises:\n  ${failures}")
endif()
message(STATUS "lib${LIBRARY}.so.${VERSION}, pkg-config ${PKGCONFIG} ${VERSION}, find_package(${PACKAGES}) 1.0 to ${VERSION}: as promised")
