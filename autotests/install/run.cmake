# Builds and runs an outside client against an installed library, through its
# CMake package and through pkg-config, each once as it is and once with Qt's
# deprecated API turned off. Called as
#   cmake -DPREFIX=... -DWORK_DIR=... -DCLIENT_DIR=... -DCXX=... -DGENERATOR=...
#         -DPACKAGE=<CMake package> -DPKGCONFIG=<pkg-config module>
#         -DNO_DEPRECATED=<QT_DISABLE_DEPRECATED_BEFORE value> -P run.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
endfunction()

set(prefix "${PREFIX}")
file(REMOVE_RECURSE "${WORK_DIR}")

file(GLOB pcfile "${prefix}/*/pkgconfig/${PKGCONFIG}.pc" "${prefix}/*/*/pkgconfig/${PKGCONFIG}.pc")
if(NOT pcfile)
    message(FATAL_ERROR "no ${PKGCONFIG}.pc under ${prefix}")
endif()
get_filename_component(pcdir "${pcfile}" DIRECTORY)
get_filename_component(libdir "${pcdir}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
execute_process(COMMAND pkg-config --cflags --libs ${PKGCONFIG}
    OUTPUT_VARIABLE pkgconfig_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ${PKGCONFIG}")
endif()
separate_arguments(pkgconfig_flags UNIX_COMMAND "${pkgconfig_flags}")

foreach(variant plain no-deprecated)
    set(defines "")
    if(variant STREQUAL "no-deprecated")
        set(defines "QT_DISABLE_DEPRECATED_BEFORE=${NO_DEPRECATED}")
    endif()

    message(STATUS "client through find_package(${PACKAGE}), ${variant}")
    set(dir "${WORK_DIR}/cmake-client-${variant}")
    run("${CMAKE_COMMAND}" -S "${CLIENT_DIR}" -B "${dir}" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCORVANE_PACKAGE=${PACKAGE}" "-DCLIENT_DEFINES=${defines}")
    run("${CMAKE_COMMAND}" --build "${dir}")
    run("${dir}/client")

    # Here the headers are not system headers, so their own warnings count.
    message(STATUS "client through pkg-config ${PKGCONFIG}, ${variant}")
    set(client "${WORK_DIR}/pkgconfig-client-${variant}")
    list(TRANSFORM defines PREPEND "-D")
    # Qt is built to be linked into position-independent code only.
    run("${CXX}" -std=c++17 -fPIC -Wall -Wextra -Wpedantic -Werror ${defines} "${CLIENT_DIR}/main.cpp" ${pkgconfig_flags}
        "-Wl,-rpath,${libdir}" -o "${client}")
    run("${client}")
endforeach()
