// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Linked to CorvaneEvent: the library loads, registers its types and builds
// its table, then the program returns.
#include <CorvaneEvent>

int main()
{
    return CorvaneEvent::alarmEvent == QEvent::None ? 1 : 0;
}
