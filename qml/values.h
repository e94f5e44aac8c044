/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_QML_VALUES_H
#define CORVANEEVENT_QML_VALUES_H

#include <CorvaneEventArg>

#include <QJSValue>
#include <QMetaType>
#include <QJSEngine>
#include <QList>
#include <QString>
#include <QVariant>

// What went wrong with a value QML gave, as the JavaScript error to throw.
struct QmlInputError {
    QJSValue::ErrorType kind = QJSValue::NoError;
    QString message;
};

/*
 * Turns an event type given as a number or a name into the type: a number
 * must be a whole one in Qt's user range; a name must be in the name table,
 * or is entered there when create is set. Answers 0 and fills error when
 * the type cannot be had.
 */
int qmlEventType(const QVariant &type, bool create, QmlInputError *error);

/*
 * Reads the arguments of an event from JavaScript: an array of [name, value]
 * pairs or an object, in order; undefined or null for none. Answers false
 * and fills error, leaving arguments untouched, when any of them cannot be
 * an argument.
 */
bool qmlEventArguments(const QJSValue &arguments, QList<CorvaneEventArg> *out, QmlInputError *error);

/*
 * The value handed to QML for an argument's value: the value itself where
 * the engine turns it into a JavaScript value, and otherwise a text that
 * says so, "<unconvertible: TypeName>", rather than an opaque wrapper.
 * A QObject it carries is marked as owned by C++, unless JavaScript owns
 * it already, so that the engine never deletes what an event carries.
 */
QVariant qmlArgumentValue(const QVariant &value);

/*
 * A value that qmlArgumentValue() made, as JavaScript reads it: lists as
 * arrays and maps as plain objects of their own, the same on every Qt
 * (a map member named "__proto__", which an object cannot hold, is left
 * out).
 */
QJSValue qmlScriptValue(QJSEngine *engine, const QVariant &value);

/*
 * A value of a type that QML chose, as Events.typedValue() makes it: a
 * JavaScript number would otherwise arrive as an int when it is whole.
 */
struct QmlTypedValue {
    QVariant value;
    bool operator==(const QmlTypedValue &other) const
    {
        return value == other.value;
    }
};
Q_DECLARE_METATYPE(QmlTypedValue)

/*
 * Makes a QmlTypedValue of the type called typeName ("int", "uint",
 * "qlonglong", "qulonglong" or "double") from a JavaScript number that the
 * type holds exactly. Answers an invalid QVariant and fills error when it
 * cannot.
 */
QVariant qmlTypedValue(const QString &typeName, const QJSValue &number, QmlInputError *error);

#endif // CORVANEEVENT_QML_VALUES_H
