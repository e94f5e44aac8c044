/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "corvaneevent.h"

#include <QDebug>

// Streams events and their arguments to QDebug as text: the pointer overload handles null and
// forwards to the reference overload, which prints each argument through the argument overload.
QDebug operator<<(QDebug debug, const CorvaneEventArg &argument)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << argument.getName() << " = " << argument.getData();
    return debug;
}

QDebug operator<<(QDebug debug, const CorvaneEvent &event)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "CorvaneEvent(";
    const QString name = CorvaneEvent::getEventName(event.type());
    // An unnamed type shows only its number: type 1234 without arguments prints as
    // CorvaneEvent(1234, ()).
    if (!name.isEmpty()) {
        debug.noquote() << name << ' ';
        // Quoting goes back on for the arguments, whose operator inherits this stream's state.
        debug.quote();
    }
    debug << int(event.type()) << ", (";
    // Read the list directly so that printing never moves the cursor.
    const QList<CorvaneEventArg> &arguments = event._arguments;
    for (int i = 0, size = int(arguments.size()); i < size; ++i) {
        if (i > 0) {
            debug << ", ";
        }
        // The nested call's saver restores nospace mode, so the separators stay exact.
        debug << arguments.at(i);
    }
    debug << "))";
    return debug;
}

QDebug operator<<(QDebug debug, const CorvaneEvent *event)
{
    if (!event) {
        const QDebugStateSaver saver(debug);
        debug.nospace() << "CorvaneEvent(0x0)";
        return debug;
    }
    return debug << *event;
}
