/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_QML_RECEIVEDEVENT_H
#define CORVANEEVENT_QML_RECEIVEDEVENT_H

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqml.h>

class CorvaneEvent;

/*!
 * The event an EventListener hands its received() handler.
 *
 * One object per listener, filled for the length of each handler, as
 * Qt Quick's MouseEvent is: outside a handler it reads type 0 and no
 * arguments. Copy what is needed later. Its properties are constant for
 * the length of a handler, the only place it is read, and so have no
 * change signals.
 */
class QmlReceivedEvent : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReceivedEvent)
    QML_UNCREATABLE("A ReceivedEvent is handed to EventListener's received() handler")

    /// The event's type, or 0 outside a handler.
    Q_PROPERTY(int type READ type CONSTANT)
    /// The name the name table knows the type by, or an empty string.
    Q_PROPERTY(QString name READ name CONSTANT)
    /// The number of arguments.
    Q_PROPERTY(int count READ count CONSTANT)
    /*!
     * The arguments, in order, each as {name, value}: repeated and empty
     * names as the event has them. A JavaScript array of the handler's own,
     * made at the first read and the same at every read after it, which
     * stays as it is once the handler is done.
     */
    Q_PROPERTY(QJSValue arguments READ arguments CONSTANT)

public:
    using QObject::QObject;

    int type() const;
    QString name() const;
    int count() const;
    QJSValue arguments() const;
    /*
     * The values by name, the first argument of each name, as a plain
     * JavaScript object of its own: received()'s second parameter.
     */
    QJSValue values() const;

    /*!
     * Returns the value of the first argument called exactly \a name, or
     * undefined when there is none. An object it carries stays owned by
     * whoever owned it: the engine never takes it over.
     */
    Q_INVOKABLE QJSValue argument(const QString &name) const;

    /// Returns whether an argument is called exactly \a name.
    Q_INVOKABLE bool contains(const QString &name) const;

    // What is read: the event, and its arguments once made for JavaScript.
    struct Reading {
        const CorvaneEvent *event = nullptr;
        QJSValue arguments;
    };

    // Reads next, for the length of one handler; returns what was read before.
    Reading exchange(Reading next);

private:
    mutable Reading m_reading;
};

#endif // CORVANEEVENT_QML_RECEIVEDEVENT_H
