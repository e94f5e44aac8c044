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
 * arguments. Copy what is needed later.
 */
class QmlReceivedEvent : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReceivedEvent)
    QML_UNCREATABLE("A ReceivedEvent is handed to EventListener's received() handler")

    /// The event's type, or 0 outside a handler.
    Q_PROPERTY(int type READ type)
    /// The name the name table knows the type by, or an empty string.
    Q_PROPERTY(QString name READ name)
    /// The number of arguments.
    Q_PROPERTY(int count READ count)
    /*!
     * The arguments, in order, each as {name, value}: repeated and empty
     * names as the event has them. A JavaScript array of its own, which
     * stays as it is once the handler is done.
     */
    Q_PROPERTY(QJSValue arguments READ arguments)

public:
    using QObject::QObject;

    int type() const;
    QString name() const;
    int count() const;
    QJSValue arguments() const;
    // The values by name, the first argument of each name: received()'s second parameter.
    QVariantMap values() const;

    /*!
     * Returns the value of the first argument called exactly \a name, or
     * undefined when there is none.
     */
    Q_INVOKABLE QVariant argument(const QString &name) const;

    /// Returns whether an argument is called exactly \a name.
    Q_INVOKABLE bool contains(const QString &name) const;

    // The event read, for the length of one handler; returns the one before.
    const CorvaneEvent *setEvent(const CorvaneEvent *event);

private:
    const CorvaneEvent *m_event = nullptr;
};

#endif // CORVANEEVENT_QML_RECEIVEDEVENT_H
