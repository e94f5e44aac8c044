/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Two processes through an MQTT broker, as two panels on two machines
// would be: this one, the alarm service, starts a panel process (itself,
// with --panel) and sends it an alarm and a door event through an
// MqttBridge; the panel prints them as its listener got them. Start a
// broker first, on this machine:
//   mosquitto -p 1883 &
//   ./mqttdemo [--port PORT]
// Both events are retained and of quality of service 1: a panel that
// subscribes later, even a moment after the service sent them, still gets
// the last of each.

#include <CorvaneEvent>
#include <CorvaneEventMqtt/MqttBridge>
#include <EventHelper>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

namespace
{
QTextStream out(stdout);

// The panel's listener: prints what arrives, and ends after @p expected events.
class Panel : public QObject
{
public:
    int expected = 2;

protected:
    void customEvent(QEvent *event) override
    {
        const auto &received = *static_cast<const CorvaneEvent *>(event);
        out << "panel got " << CorvaneEvent::getEventName(received.type()) << ':';
        for (const CorvaneEventArg &argument : received) {
            out << ' ' << argument.getName() << '=' << argument.getData().toString();
        }
        out << Qt::endl;
        if (--expected == 0) {
            QCoreApplication::quit();
        }
    }
};

// Both sides: the site's prefix, the broker on this machine.
void configure(MqttBridge &bridge, quint16 port, const QString &panel)
{
    bridge.setBroker(QStringLiteral("localhost"), port);
    bridge.setTopicPrefix(QStringLiteral("demo/") + panel + QStringLiteral("/events"));
    bridge.setSubscriptionPrefixes({QStringLiteral("demo/+/events")});
    bridge.setStatusTopic(QStringLiteral("demo/") + panel + QStringLiteral("/status"));
    for (const QString &name : {QStringLiteral("alarmEvent"), QStringLiteral("doorOpened")}) {
        bridge.setQualityOfService(name, 1);
        bridge.setRetained(name, true);
    }
}

int panel(quint16 port)
{
    // doorOpened is a name of the runtime's, not of the catalogue: the
    // panel enters it to listen to it, and its type number is its own.
    const auto doorOpened = QEvent::Type(CorvaneEvent::createDynamicEvent(QStringLiteral("doorOpened")));
    Panel listener;
    EventHelper::GetInstance()->RegisterListener(&listener, CorvaneEvent::alarmEvent);
    EventHelper::GetInstance()->RegisterListener(&listener, doorOpened);
    // A bridge delivers the types it carries, and no others.
    MqttBridge bridge(QList<QEvent::Type>{CorvaneEvent::alarmEvent, doorOpened});
    configure(bridge, port, QStringLiteral("panel"));
    // Ready once the broker has its subscriptions.
    QObject::connect(&bridge, &MqttBridge::subscribed, [] { out << "ready" << Qt::endl; });
    if (!bridge.connectToBroker()) {
        return 1;
    }
    const int status = QCoreApplication::exec();
    // One occurrence out of each type's list.
    EventHelper::GetInstance()->UnregisterListener(&listener, QEvent::None);
    return status;
}

int service(quint16 port)
{
    MqttBridge bridge(QStringList{QStringLiteral("alarmEvent"), QStringLiteral("doorOpened")}, MqttBridge::SendOnly);
    configure(bridge, port, QStringLiteral("service"));
    if (!bridge.connectToBroker()) {
        return 1;
    }
    QProcess panelProcess;
    panelProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panelProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--panel"), QStringLiteral("--port"), QString::number(port)});
    if (!panelProcess.waitForReadyRead(30000) || panelProcess.readLine().trimmed() != "ready") {
        out << "the panel did not start: is a broker listening on port " << port << '?' << Qt::endl;
        return 1;
    }
    out << "service: doorOpened is type " << CorvaneEvent::getEventId(QStringLiteral("doorOpened")) << " here" << Qt::endl;
    // Sent as soon as the bridge is connected; kept until then.
    CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3),
                                                  CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door open")),
                                                  CorvaneEventArg(QStringLiteral("station"), QStringLiteral("B-12"))});
    EventHelper::GetInstance()->Deliver(&alarm);
    CorvaneEvent door(QEvent::Type(CorvaneEvent::getEventId(QStringLiteral("doorOpened"))),
                      {CorvaneEventArg(QStringLiteral("door"), QStringLiteral("north"))});
    EventHelper::GetInstance()->Deliver(&door);

    // The panel ends when it has both (or is given up on after 30 seconds).
    QObject::connect(&panelProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &QCoreApplication::quit);
    QTimer::singleShot(30000, &QCoreApplication::quit);
    if (panelProcess.state() == QProcess::Running) {
        QCoreApplication::exec();
    }
    out << "service: sent " << bridge.sentCount() << " events" << Qt::endl;
    out << panelProcess.readAllStandardOutput();
    if (panelProcess.state() != QProcess::NotRunning) {
        out << "the panel did not get both events" << Qt::endl;
        panelProcess.kill();
        panelProcess.waitForFinished();
        return 1;
    }
    return panelProcess.exitCode();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends an alarm from one process to another through an MQTT broker on this machine."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The broker's port on this machine (1883)."), QStringLiteral("port"),
                                        QStringLiteral("1883"));
    const QCommandLineOption panelOption(QStringLiteral("panel"), QStringLiteral("Be the panel (the service starts it)."));
    parser.addOptions({portOption, panelOption});
    parser.process(app);
    const quint16 port = quint16(parser.value(portOption).toUInt());
    return parser.isSet(panelOption) ? panel(port) : service(port);
}
