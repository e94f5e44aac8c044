# Builds and runs an outside client against the installed library, once
# through its CMake package and once through pkg-config. Called by CTest as
#   cmake -DPREFIX=... -DWORK_DIR=... -DCLIENT_DIR=... -DCXX=... -DGENERATOR=... -P run.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
endfunction()

set(prefix "${PREFIX}")
file(REMOVE_RECURSE "${WORK_DIR}")

message(STATUS "client through find_package")
run("${CMAKE_COMMAND}" -S "${CLIENT_DIR}" -B "${WORK_DIR}/cmake-client" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/cmake-client")
run("${WORK_DIR}/cmake-client/client")

message(STATUS "client through pkg-config")
file(GLOB pcfile "${prefix}/*/pkgconfig/CorvaneEvent.pc" "${prefix}/*/*/pkgconfig/CorvaneEvent.pc")
if(NOT pcfile)
    message(FATAL_ERROR "no CorvaneEvent.pc under ${prefix}")
endif()
get_filename_component(pcdir "${pcfile}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
execute_process(COMMAND pkg-config --cflags --libs CorvaneEvent
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know CorvaneEvent")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
get_filename_component(libdir "${pcdir}" DIRECTORY)
# Qt is built to be linked into position-independent code only.
run("${CXX}" -std=c++17 -fPIC -Wall -Wextra -Werror "${CLIENT_DIR}/main.cpp" ${flags}
    "-Wl,-rpath,${libdir}" -o "${WORK_DIR}/pkgconfig-client")
run("${WORK_DIR}/pkgconfig-client")
