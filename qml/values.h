/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_QML_VALUES_H
#define CORVANEEVENT_QML_VALUES_H

#include <CorvaneEventArg>

#include <QJSValue>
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
 */
QVariant qmlArgumentValue(const QVariant &value);

#endif // CORVANEEVENT_QML_VALUES_H
