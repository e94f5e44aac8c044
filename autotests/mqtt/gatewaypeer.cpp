/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A gateway between the test's bus and its broker, in a process of its own:
//   gatewaypeer BUS-ADDRESS PORT NAME,...
// It says "forwarding" or "not forwarding" each time its D-Bus bridge
// gets or loses the bus's gateway name, and quits on "quit" or at the end
// of its input.

#include <CorvaneEventDBus/EventBridge>
#include <CorvaneEventMqtt/MqttBridge>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 3) {
        std::cerr << "usage: gatewaypeer BUS-ADDRESS PORT NAME,...\n";
        return 2;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(arguments[0], QStringLiteral("gateway"));
    const QStringList names = arguments[2].split(QLatin1Char(','));
    EventBridge toBus(bus, names, EventBridge::Forward);
    MqttBridge toBroker(names, MqttBridge::Forward);
    toBroker.setTopicPrefix(QStringLiteral("test/events"));
    toBroker.setSubscriptionPrefixes({QStringLiteral("test/events")});
    toBroker.setBroker(QStringLiteral("127.0.0.1"), quint16(arguments[1].toUInt()));
    QObject::connect(&toBus, &EventBridge::forwardingChanged, [](bool forwarding) {
        std::puts(forwarding ? "forwarding" : "not forwarding");
        std::fflush(stdout);
    });
    QObject::connect(&toBroker, &MqttBridge::subscribed, [] {
        std::puts("subscribed");
        std::fflush(stdout);
    });
    toBroker.connectToBroker();

    // Its only command is "quit".
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0 || QByteArray(buffer, int(got)).contains("quit")) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
