# SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs the two-process example on a session bus of its own: it must end
# with status 0 and print, on standard output alone, what each side did.
# Standard error (the bus's, Qt's) is shown, but not matched: it may come
# between the lines.
execute_process(COMMAND "${DBUS_RUN_SESSION}" -- "${BUSDEMO}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "busdemo ended with ${status}")
endif()
set(expected "service: doorOpened is type [0-9]+ here\nservice: sent 2 events\npanel got alarmEvent: severity=3 text=Door open station=B-12\npanel got doorOpened: door=north\n$")
if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "busdemo did not print what it should")
endif()
