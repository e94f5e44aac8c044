# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
echo @@@ printed\n
print *delivered
print *alarm
print *opened
print *unnamed
print *argument
print $corvane_registry()
print alarm
echo @@@ end\n
