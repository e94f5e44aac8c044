# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs qmllint on the README's QML example, as a user would copy it.
#   cmake -DREADME=... -DOUT=... -DQMLLINT=<command;arguments> -P lint_readme.cmake
file(READ "${README}" readme)
string(FIND "${readme}" "```qml\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "no QML block in ${README}")
endif()
math(EXPR start "${start} + 7")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} example)
file(WRITE "${OUT}" "${example}")
execute_process(COMMAND ${QMLLINT} "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "qmllint found fault with the README's QML example (${OUT})")
endif()
