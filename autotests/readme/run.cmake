# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds and runs the README's first client as a user would, against an
# installed library: its main.cpp and CMakeLists.txt, taken from the blocks
# the README marks with <!-- readme-client: FILE -->, through the README's
# cmake commands and through its pkg-config command. Called as
#   cmake -DREADME=... -DPREFIX=... -DWORK_DIR=... -DCXX=... -DGENERATOR=...
#         -DPACKAGE=<CMake package> -DPKGCONFIG=<pkg-config module> -P run.cmake

cmake_policy(VERSION 3.16)

include("${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(READ "${README}" readme)
foreach(name main.cpp CMakeLists.txt)
    string(FIND "${readme}" "<!-- readme-client: ${name} -->" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the README marks no block as the client's ${name}")
    endif()
    string(SUBSTRING "${readme}" ${at} -1 rest)
    string(REGEX MATCH "```[a-z]*\n(.*)" rest "${rest}")
    set(rest "${CMAKE_MATCH_1}")
    string(FIND "${rest}" "\n```" end)
    string(SUBSTRING "${rest}" 0 ${end} text)
    # The README's client is the Qt 5 one; a Qt 6 build asks for its own package.
    string(REPLACE "find_package(CorvaneEvent " "find_package(${PACKAGE} " text "${text}")
    file(WRITE "${WORK_DIR}/client/${name}" "${text}\n")
endforeach()

function(expect_output program)
    execute_process(COMMAND "${program}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out MATCHES "alarm: \"Door open\"\n\"severity\" = QVariant\\(int, 3\\)\n\"text\" = QVariant\\(QString, \"Door open\"\\)\n")
        message(FATAL_ERROR "${program} printed otherwise than the README says (exit ${result}):\n${out}")
    endif()
endfunction()

# cmake -S . -B build -G Ninja && cmake --build build && build/panel
run("${CMAKE_COMMAND}" -S "${WORK_DIR}/client" -B "${WORK_DIR}/client/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${PREFIX}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/client/build")
expect_output("${WORK_DIR}/client/build/panel")

# c++ -std=c++17 -fPIC main.cpp $(pkg-config --cflags --libs CorvaneEvent) -o panel
pkgconfig_flags("${PREFIX}" ${PKGCONFIG})
run("${CXX}" -std=c++17 -fPIC "${WORK_DIR}/client/main.cpp" ${pkgconfig_flags} "-Wl,-rpath,${pkgconfig_libdir}" -o "${WORK_DIR}/panel")
expect_output("${WORK_DIR}/panel")
message(STATUS "the README's client builds with CMake and with pkg-config, and prints what the README says")
