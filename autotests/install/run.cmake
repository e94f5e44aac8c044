# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds and runs an outside client against an installed library, through its
# CMake package and through pkg-config, each once as it is and once with Qt's
# deprecated API turned off. Called as
#   cmake -DPREFIX=... -DWORK_DIR=... -DCLIENT_DIR=... -DCXX=... -DGENERATOR=...
#         -DPACKAGE=<CMake package> -DPKGCONFIG=<pkg-config module>
#         -DQT_MAJOR_VERSION=5|6 -P run.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

set(prefix "${PREFIX}")
# What KDE Frameworks and many Qt projects build with.
if(QT_MAJOR_VERSION STREQUAL "5")
    set(no_deprecated 0x050F00)
else()
    set(no_deprecated 0x060000)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

pkgconfig_flags("${prefix}" ${PKGCONFIG})

foreach(variant plain no-deprecated)
    set(defines "")
    if(variant STREQUAL "no-deprecated")
        set(defines "QT_DISABLE_DEPRECATED_BEFORE=${no_deprecated}")
    endif()

    message(STATUS "client through find_package(${PACKAGE}), ${variant}")
    set(dir "${WORK_DIR}/cmake-client-${variant}")
    run("${CMAKE_COMMAND}" -S "${CLIENT_DIR}" -B "${dir}" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCORVANE_PACKAGE=${PACKAGE}" "-DCLIENT_DEFINES=${defines}")
    run("${CMAKE_COMMAND}" --build "${dir}")
    run("${dir}/client")

    # Here the headers are not system headers, so their own warnings count.
    # The client's own headers take the include guards a library without a
    # prefix of its own would use.
    message(STATUS "client through pkg-config ${PKGCONFIG}, ${variant}")
    set(client "${WORK_DIR}/pkgconfig-client-${variant}")
    list(TRANSFORM defines PREPEND "-D")
    list(APPEND defines -DCORVANEEVENT_H -DEVENTHELPER_H -DCORVANEEVENTARG_H -DCORVANEEVENT_VERSION_H)
    # Qt is built to be linked into position-independent code only.
    run("${CXX}" -std=c++17 -fPIC -Wall -Wextra -Wpedantic -Werror ${defines} "${CLIENT_DIR}/main.cpp" ${pkgconfig_flags}
        "-Wl,-rpath,${pkgconfig_libdir}" -o "${client}")
    run("${client}")
endforeach()

# The deprecated calls warn where a client compiles them, and only they do.
set(deprecated registryCopy registryAssignment)
if(QT_MAJOR_VERSION STREQUAL "6")
    list(APPEND deprecated getType)
endif()
foreach(call "" ${deprecated})
    set(define "")
    if(call)
        set(define "-DDEPRECATED_${call}")
    endif()
    execute_process(COMMAND "${CXX}" -std=c++17 -fPIC -fsyntax-only -Wall -Werror=deprecated-declarations ${define}
            "${CLIENT_DIR}/deprecated.cpp" ${pkgconfig_flags}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT call AND NOT result EQUAL 0)
        message(FATAL_ERROR "a client that calls nothing deprecated does not build:\n${output}")
    elseif(call AND (result EQUAL 0 OR NOT output MATCHES "deprecated"))
        message(FATAL_ERROR "${call} is not deprecated where a client calls it:\n${output}")
    endif()
    message(STATUS "deprecation warnings (${define}): as promised")
endforeach()
