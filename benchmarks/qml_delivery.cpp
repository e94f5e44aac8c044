/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Whole deliveries into QML, for callgrind: an alarm of an int and a QString
// reaches 10 QML handlers that read both values, either as an event that C++
// hands to 10 EventListeners, or as a C++ signal carrying a QVariantMap, or
// as a C++ signal carrying (int, QString), into 10 Connections.
//   qml_delivery listener|map-signal|typed-signal EVENTS
// Prints the sum of the severities the handlers read, and the last text.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTextStream>

#include <memory>

class Source : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void alarm(const QVariantMap &arguments);
    void alarmTyped(int severity, const QString &text);
};

static QByteArray document(const QString &work)
{
    QString handler;
    if (work == QLatin1String("listener")) {
        handler = QStringLiteral(
            "EventListener { types: [Events.alarmEvent]; onReceived: function(event, values) { root.sum += values.severity; root.last = values.text } }");
    } else if (work == QLatin1String("map-signal")) {
        handler = QStringLiteral("Connections { target: source; function onAlarm(arguments) { root.sum += arguments.severity; root.last = arguments.text } }");
    } else {
        handler = QStringLiteral("Connections { target: source; function onAlarmTyped(severity, text) { root.sum += severity; root.last = text } }");
    }
    QString text = QStringLiteral("import QtQml 2.15\nimport Corvane.Events 1.0\nQtObject {\n    id: root\n    property int sum: 0\n    property string last\n");
    for (int i = 0; i < 10; ++i) {
        text += QStringLiteral("    property QtObject handler%1: %2\n").arg(i).arg(handler);
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: qml_delivery listener|map-signal|typed-signal EVENTS\n";
        return 2;
    }
    const QString work = arguments.at(1);
    const int events = arguments.at(2).toInt();

    Source source;
    int status = 0;
    {
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("source"), &source);
        QQmlComponent component(&engine);
        component.setData(document(work), QUrl(QStringLiteral("file:///qml_delivery.qml")));
        std::unique_ptr<QObject> root(component.create());
        if (!root) {
            QTextStream(stderr) << component.errorString();
            return 1;
        }
        const QString text = QStringLiteral("Door open");
        for (int i = 0; i < events; ++i) {
            if (work == QLatin1String("listener")) {
                CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), i), CorvaneEventArg(QStringLiteral("text"), text)});
                const QVector<QObject *> listeners = EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent);
                for (QObject *listener : listeners) {
                    QCoreApplication::sendEvent(listener, &alarm);
                }
            } else if (work == QLatin1String("map-signal")) {
                Q_EMIT source.alarm(QVariantMap{{QStringLiteral("severity"), i}, {QStringLiteral("text"), text}});
            } else {
                Q_EMIT source.alarmTyped(i, text);
            }
        }
        QTextStream(stdout) << root->property("sum").toInt() << ' ' << root->property("last").toString() << '\n';
    }
    EventHelper::Kill();
    return status;
}

#include "qml_delivery.moc"
