# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# run(<command> [<argument>...]): runs the command and stops the calling
# script when it fails, with the command and what it printed. What a
# successful command printed is left in `output`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# pkgconfig_flags(<prefix> <module>): the compiler and linker flags that
# pkg-config gives for <module> installed under <prefix>, as a list in
# `pkgconfig_flags`, and the folder of its library in `pkgconfig_libdir`;
# stops the calling script where pkg-config does not know the module.
function(pkgconfig_flags prefix module)
    file(GLOB pcfile "${prefix}/*/pkgconfig/${module}.pc" "${prefix}/*/*/pkgconfig/${module}.pc")
    if(NOT pcfile)
        message(FATAL_ERROR "no ${module}.pc under ${prefix}")
    endif()
    get_filename_component(pcdir "${pcfile}" DIRECTORY)
    get_filename_component(libdir "${pcdir}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${pcdir}")
    execute_process(COMMAND pkg-config --cflags --libs ${module}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know ${module}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(pkgconfig_flags "${flags}" PARENT_SCOPE)
    set(pkgconfig_libdir "${libdir}" PARENT_SCOPE)
endfunction()
