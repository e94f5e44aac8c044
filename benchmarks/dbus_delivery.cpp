/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// One side of an alarm's way between two processes on the session bus, for
// benchmarks/run to count in instructions: an event of an int and a QString
// through an EventBridge, against hand-written QtDBus signals of the same
// two values: "named", the event's name and the values by name, a
// QVariantMap (signature "sa{sv}"), as one writes a signal of named values
// by hand; and "typed", the two values alone ("is").
// "bridge-both" is a sending bridge that also receives, and so reads back
// its own events.
//   dbus_delivery send bridge|bridge-both|named|typed COUNT
//   dbus_delivery receive bridge|bridge-both|named|typed COUNT
// The receiver takes the name org.corvaneevent.Bench once it listens, reads
// both values of COUNT alarms, prints the sum of the ints and the text's
// length, and ends; the sender sends COUNT alarms and ends once the bus has
// them all.

#include <CorvaneEvent>
#include <CorvaneEventDBus/EventBridge>
#include <EventHelper>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>

namespace
{
const QString benchPath = QStringLiteral("/org/corvaneevent/Bench");
const QString benchInterface = QStringLiteral("org.corvaneevent.Bench");

class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(int count)
        : remaining(count)
    {
    }
    qlonglong sum = 0;
    qlonglong length = 0;

public Q_SLOTS:
    void typed(int severity, const QString &text) { read(severity, text); }
    void named(const QString &name, const QVariantMap &values)
    {
        if (name == QLatin1String("alarmEvent")) {
            read(values.value(QStringLiteral("severity")).toInt(), values.value(QStringLiteral("text")).toString());
        }
    }

protected:
    void customEvent(QEvent *event) override
    {
        const auto &alarm = *static_cast<const CorvaneEvent *>(event);
        read(alarm.findArgument(u"severity")->value<int>(), alarm.findArgument(u"text")->value<QString>());
    }

private:
    void read(int severity, const QString &text)
    {
        sum += severity;
        length += text.size();
        if (--remaining == 0) {
            QCoreApplication::quit();
        }
    }
    int remaining;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString kind = arguments.value(2);
    if (arguments.size() != 4 || !QStringList{QStringLiteral("bridge"), QStringLiteral("bridge-both"), QStringLiteral("named"), QStringLiteral("typed")}.contains(kind)) {
        std::fprintf(stderr, "usage: dbus_delivery send|receive bridge|bridge-both|named|typed COUNT\n");
        return 2;
    }
    const bool bridged = kind.startsWith(QLatin1String("bridge"));
    const int count = arguments[3].toInt();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "dbus_delivery: no session bus\n");
        return 1;
    }
    const QString text = QStringLiteral("Door open");

    if (arguments[1] == QLatin1String("receive")) {
        Receiver receiver(count);
        // A bridge delivers the types it carries.
        EventBridge bridge(bus, {CorvaneEvent::alarmEvent});
        if (bridged) {
            EventHelper::GetInstance()->RegisterListener(&receiver, CorvaneEvent::alarmEvent);
        } else if (kind == QLatin1String("named")) {
            bus.connect(QString(), benchPath, benchInterface, QStringLiteral("Named"), &receiver, SLOT(named(QString, QVariantMap)));
        } else {
            bus.connect(QString(), benchPath, benchInterface, QStringLiteral("Typed"), &receiver, SLOT(typed(int, QString)));
        }
        bus.registerService(benchInterface);
        app.exec();
        EventHelper::GetInstance()->UnregisterListener(&receiver, CorvaneEvent::alarmEvent);
        std::printf("%lld %lld\n", receiver.sum, receiver.length);
        return 0;
    }

    // A process that only publishes, as the hand-written senders do: it
    // does not read back its own events ("bridge-both" does).
    EventBridge bridge(bus, {CorvaneEvent::alarmEvent}, kind == QLatin1String("bridge-both") ? EventBridge::NoOptions : EventBridge::SendOnly);
    for (int i = 0; i < count; ++i) {
        if (bridged) {
            CorvaneEvent alarm(CorvaneEvent::alarmEvent,
                               {CorvaneEventArg(QStringLiteral("severity"), i % 5), CorvaneEventArg(QStringLiteral("text"), text)});
            QCoreApplication::sendEvent(&bridge, &alarm);
        } else if (kind == QLatin1String("named")) {
            QDBusMessage alarm = QDBusMessage::createSignal(benchPath, benchInterface, QStringLiteral("Named"));
            alarm << QStringLiteral("alarmEvent") << QVariantMap{{QStringLiteral("severity"), i % 5}, {QStringLiteral("text"), text}};
            bus.send(alarm);
        } else {
            QDBusMessage alarm = QDBusMessage::createSignal(benchPath, benchInterface, QStringLiteral("Typed"));
            alarm << i % 5 << text;
            bus.send(alarm);
        }
    }
    // Answered once the bus has every message sent before.
    bus.interface()->isServiceRegistered(benchInterface);
    return 0;
}

#include "dbus_delivery.moc"
