/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TRANSPORT_WIREEVENT_P_H
#define CORVANEEVENT_TRANSPORT_WIREEVENT_P_H

#include <QList>
#include <QString>
#include <QVariant>

class QEvent;

// What crosses between processes, whatever carries it: an event's name and
// its arguments in order, each a name and a value of the types below. A
// transport turns a WireEvent into its messages and back; neither side
// knows the other.
//
// Names and text are valid UTF-16 without NUL characters. Values are the
// QVariant types every transport must carry exactly: bool,
// the integer types, double, QString, QByteArray, QStringList,
// QVariantList, QVariantMap, and the QtCore value types QDate, QTime,
// QDateTime (local time or UTC), QPoint(F), QSize(F), QRect(F), QLine(F).
// float, long, unsigned long and QVariantHash are carried as double,
// qlonglong, qulonglong and QVariantMap.
namespace Wire
{
// How deep lists and maps may nest in a value, and how many values (every
// argument and every element of a list or map, at any depth) one event may
// hold. Both sides keep to them, so what is sent can be received.
constexpr int maxDepth = 16;
constexpr int maxValues = 1 << 20;

struct Argument {
    QString name;
    QVariant value;
};

struct Event {
    QString name;
    QList<Argument> arguments;
};

// Whether values of the QMetaType @p type cross as they are, with no text
// to check: bool, the integer types, double and QByteArray.
bool crossesAsItIs(int type);

// Whether @p type is one of the QtCore value types above (QDate ... QLineF).
bool isValueType(int type);

// Fills *wire with @p name, the name of @p event's type (whose text the
// caller checked once, with checkText()), and the event's arguments, their
// values in the form above, and returns true; or returns false with the
// reason in *error, for an argument that cannot cross.
bool fromEvent(const QEvent &event, const QString &name, Event *wire, QString *error);

// Whether @p text can cross: valid UTF-16 without NUL characters (D-Bus
// strings are UTF-8 without NUL); false, with the reason in *error, if not.
bool checkText(const QString &text, QString *error);

// Counts one more value toward maxValues: false, with the reason in
// *error, once an event holds more.
bool countValues(int *values, int more, QString *error);

// Whether a list or map at @p depth (an argument's own value is at 1, the
// values in it at 2) is within maxDepth: false, with the reason in *error,
// if not.
bool checkDepth(int depth, QString *error);
} // namespace Wire

#endif // CORVANEEVENT_TRANSPORT_WIREEVENT_P_H
