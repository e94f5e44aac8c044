/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Two processes on the session bus: this one, the alarm service, starts a
// panel process (itself, with --panel), and sends it an alarm and a door
// event through an EventBridge; the panel prints them as its listener got
// them. Run it where there is a session bus, or give it one:
//   dbus-run-session -- ./busdemo

#include <CorvaneEvent>
#include <CorvaneEventDBus/EventBridge>
#include <EventHelper>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

namespace
{
QTextStream out(stdout);

// Sends @p event to every listener registered for its type, as any module
// of the runtime does; the bridge is one of them.
void deliver(CorvaneEvent &event)
{
    EventHelper::GetInstance()->Deliver(&event);
}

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

int panel()
{
    // doorOpened is a name of the runtime's, not of the catalogue: the
    // panel enters it to listen to it, and its type number is its own.
    const auto doorOpened = QEvent::Type(CorvaneEvent::createDynamicEvent(QStringLiteral("doorOpened")));
    Panel listener;
    EventHelper::GetInstance()->RegisterListener(&listener, CorvaneEvent::alarmEvent);
    EventHelper::GetInstance()->RegisterListener(&listener, doorOpened);
    // A bridge delivers the types it carries, and no others.
    EventBridge bridge(QDBusConnection::sessionBus(), {CorvaneEvent::alarmEvent, doorOpened});
    // Answered once the bus has the bridge's subscription, sent before.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    out << "ready" << Qt::endl;
    const int status = QCoreApplication::exec();
    // Once per type it was registered for.
    EventHelper::GetInstance()->UnregisterListener(&listener, CorvaneEvent::alarmEvent);
    EventHelper::GetInstance()->UnregisterListener(&listener, doorOpened);
    return status;
}

int service()
{
    EventBridge bridge(QDBusConnection::sessionBus(), QStringList{QStringLiteral("alarmEvent"), QStringLiteral("doorOpened")});
    QProcess panelProcess;
    panelProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panelProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--panel")});
    if (!panelProcess.waitForReadyRead(30000) || panelProcess.readLine().trimmed() != "ready") {
        out << "the panel did not start" << Qt::endl;
        return 1;
    }
    out << "service: doorOpened is type " << CorvaneEvent::getEventId(QStringLiteral("doorOpened")) << " here" << Qt::endl;

    CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3),
                                                  CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door open")),
                                                  CorvaneEventArg(QStringLiteral("station"), QStringLiteral("B-12"))});
    deliver(alarm);
    CorvaneEvent door(QEvent::Type(CorvaneEvent::getEventId(QStringLiteral("doorOpened"))),
                      {CorvaneEventArg(QStringLiteral("door"), QStringLiteral("north"))});
    deliver(door);

    // The bridge sends them from the event loop, once it knows its bus; the
    // panel ends when it has both (or is given up on after 30 seconds).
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
    if (!QDBusConnection::sessionBus().isConnected()) {
        out << "no session bus: run it as dbus-run-session -- " << argv[0] << Qt::endl;
        return 1;
    }
    return app.arguments().contains(QStringLiteral("--panel")) ? panel() : service();
}
