/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The Qt 5 form of the module's plugin; Qt 6 registers the same types from
// their declarations (QML_NAMED_ELEMENT, QML_SINGLETON).

#include "eventlistener.h"
#include "events.h"
#include "receivedevent.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>

class CorvaneEventsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        Q_ASSERT(qstrcmp(uri, "Corvane.Events") == 0);
        qmlRegisterSingletonType<QmlEvents>(uri, 1, 0, "Events", [](QQmlEngine *, QJSEngine *) -> QObject * {
            return new QmlEvents;
        });
        qmlRegisterType<QmlEventListener>(uri, 1, 0, "EventListener");
        qmlRegisterUncreatableType<QmlReceivedEvent>(uri, 1, 0, "ReceivedEvent",
                                                     QStringLiteral("A ReceivedEvent is handed to EventListener's received() handler"));
    }
};

#include "plugin.moc"
