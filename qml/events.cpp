/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "events.h"
#include "logging_p.h"

#include "values.h"

#include <EventHelper>

#include <QJSEngine>
#include <QThread>

// Warnings and above by default, as Qt's own categories.
Q_LOGGING_CATEGORY(lcQmlEvents, "corvane.events.qml", QtInfoMsg)

// The name table and the registry belong to one thread at a time: the
// engine's. A call from another thread is refused rather than raced.
bool QmlEvents::onEngineThread(const char *call) const
{
    // thread() is the thread this object lives in, so the check needs no access to the engine from
    // a foreign thread.
    if (QThread::currentThread() == thread()) {
        return true;
    }
    qCWarning(lcQmlEvents, "Events.%s: called from a thread other than the QML engine's; nothing done", call);
    return false;
}

int QmlEvents::getEventId(const QString &name) const
{
    // On the wrong thread the answer is 0, the same as for a name the table does not know.
    return onEngineThread("getEventId") ? CorvaneEvent::getEventId(name) : 0;
}

QString QmlEvents::getEventName(int type) const
{
    return onEngineThread("getEventName") ? CorvaneEvent::getEventName(type) : QString();
}

int QmlEvents::createDynamicEvent(const QString &name) const
{
    return onEngineThread("createDynamicEvent") ? CorvaneEvent::createDynamicEvent(name) : 0;
}

int QmlEvents::sendEvent(const QJSValue &type, const QJSValue &arguments)
{
    if (!onEngineThread("sendEvent")) {
        return -1;
    }
    QmlInputError error;
    // Passing false means that sending never enters a name in the table: an unknown one gives a
    // ReferenceError.
    const int id = qmlEventType(type.toVariant(), false, &error);
    QList<CorvaneEventArg> eventArguments;
    // When the type fails, the arguments are not read, so error still holds the type's message.
    if (id == 0 || !qmlEventArguments(arguments, &eventArguments, &error)) {
        if (QJSEngine *engine = qjsEngine(this)) {
            engine->throwError(error.kind, QStringLiteral("Events.sendEvent: ") + error.message);
        }
        return 0;
    }

    // The event lives on the stack and is gone when this call returns, so a listener must not keep
    // a pointer to it.
    CorvaneEvent event(QEvent::Type(id), eventArguments);
    return EventHelper::GetInstance()->Deliver(&event);
}

QVariant QmlEvents::typedValue(const QString &typeName, const QJSValue &number) const
{
    QmlInputError error;
    const QVariant value = qmlTypedValue(typeName, number, &error);
    // An invalid QVariant is the one sign of failure, as qmlTypedValue() wraps each success in a
    // QmlTypedValue.
    if (!value.isValid()) {
        if (QJSEngine *engine = qjsEngine(this)) {
            engine->throwError(error.kind, QStringLiteral("Events.typedValue: ") + error.message);
        }
    }
    return value;
}
