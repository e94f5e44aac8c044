# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake -DQHP=<index.qhp> -DQCH=<file.qch> -DQHELPGENERATOR=<tool> -P qhelp.cmake
#
# Makes the Qt Help file from the project Doxygen writes, with its keywords
# in the form Qt's own Qt Help files use, which Qt Creator (F1) and Qt
# Assistant (its index) look up: the identifier "Class::member", not
# Doxygen's "Class::member_<anchor>", and the name "member", not
# "member(arguments)". Overloads share both and are offered side by side.
file(READ "${QHP}" project)
string(REGEX REPLACE "( id=\"[^\"]*)_a[0-9a-f]+\"" "\\1\"" project "${project}")
string(REGEX REPLACE "( id=\"[^\"]*)_\"" "\\1\"" project "${project}")
string(REGEX REPLACE "(<keyword name=\"[^\"(]*)\\([^\"]*\"" "\\1\"" project "${project}")
file(WRITE "${QHP}" "${project}")
execute_process(COMMAND "${QHELPGENERATOR}" "${QHP}" -o "${QCH}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${QHELPGENERATOR} failed on ${QHP}")
endif()
