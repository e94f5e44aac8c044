/*
    The library's classes, described for gdb where the library has no debug
    information of its own (stripped, as packaged): compiled into an object
    file that holds little but their full debug information, which the gdb
    printers load when gdb knows the classes by name only.

    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include <CorvaneEvent/corvaneevent.h>
#include <CorvaneEvent/eventhelper.h>

// Refers to each class, so that the compiler describes it here in full; the
// registry's listener lists too, which gdb prints one by one and which only
// the library itself would otherwise describe.
void corvane_debug_types(CorvaneEvent *, CorvaneEventArg *, EventHelper *, QVector<QObject *> *listeners)
{
    // Completes the class template where the compiler would describe only
    // its name.
    static_cast<void>(sizeof(*listeners));
}
