/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTDBUS_DBUSMESSAGE_P_H
#define CORVANEEVENTDBUS_DBUSMESSAGE_P_H

#include "wireevent_p.h"

#include <QDBusMessage>

// The D-Bus form of a Wire::Event: the signal "Event" of the interface
// org.corvaneevent.Bridge1, with the signature "sa(sv)": the name, then
// each argument as its name and a variant. Lists are "av", maps "a{sv}",
// and the QtCore value types a struct "(sv)" of the type's name and the
// value as QtDBus writes it, so that the receiver knows a QDate from a
// QPoint.
namespace DBusWire
{
extern const QString interface;
extern const QString member;
extern const QString path;
extern const QString signature;

// Registers the D-Bus types; called before the first message either way.
void registerTypes();

QDBusMessage toMessage(const Wire::Event &event);

// Fills *event from a received message and returns true, or returns false
// with the reason in *error: another signature, a value of a type that is
// not one of the wire's, a map with a key twice, or more than the wire's
// limits. Nothing is half read: *event is complete or left empty.
bool fromMessage(const QDBusMessage &message, Wire::Event *event, QString *error);
} // namespace DBusWire

#endif // CORVANEEVENTDBUS_DBUSMESSAGE_P_H
