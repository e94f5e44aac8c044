/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A process on the test's bus, driven by its arguments and by commands on
// standard input; it answers on standard output, a line at a time.
//   dbuspeer ADDRESS [--mint] [--carry NAME,...] [--echo FROM:TO] [--count NAME:N]
// --echo: each FROM event that arrives is sent on as a TO event with the
//   same arguments. --count: once N NAME events have arrived, says whether
//   each sender's were in order ("sender" and "seq" arguments). The bridge
//   carries FROM and NAME too. --mint: the bridge delivers every name, and
//   enters new ones.
// Commands: "send NAME COUNT TAG" sends COUNT NAME events with the
//   arguments "sender" = TAG and "seq" = 0, 1, ...; "spray PREFIX COUNT"
//   sends one event each of the names PREFIX0 ... PREFIX<COUNT-1>; "quit".
// Answers: "ready", "sent COUNT", "sprayed COUNT", "received N in order" or
//   "received N out of order", "disconnected".

#include <CorvaneEvent>
#include <CorvaneEventDBus/EventBridge>
#include <EventHelper>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHash>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace
{
void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void deliver(QEvent::Type type, const QList<CorvaneEventArg> &arguments)
{
    CorvaneEvent event(type, arguments);
    EventHelper::GetInstance()->Deliver(&event);
}

class Peer : public QObject
{
public:
    QEvent::Type echoFrom = QEvent::None;
    QEvent::Type echoTo = QEvent::None;
    QEvent::Type counted = QEvent::None;
    int expected = 0;
    int received = 0;
    bool inOrder = true;
    QHash<QString, int> next;

protected:
    void customEvent(QEvent *event) override
    {
        auto *corvane = static_cast<CorvaneEvent *>(event);
        if (event->type() == echoFrom) {
            deliver(echoTo, QList<CorvaneEventArg>(corvane->begin(), corvane->end()));
        }
        if (event->type() == counted) {
            const QString sender = corvane->getArgument(QStringLiteral("sender"))->getData().toString();
            const int seq = corvane->getArgument(QStringLiteral("seq"))->getData().toInt();
            inOrder = inOrder && seq == next.value(sender);
            next[sender] = seq + 1;
            if (++received == expected) {
                say("received " + QByteArray::number(received) + (inOrder ? " in order" : " out of order"));
            }
        }
    }
};

QEvent::Type typeOf(const QString &name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(name));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::cerr << "usage: dbuspeer ADDRESS [--mint] [--carry NAME,...] [--echo FROM:TO] [--count NAME:N]\n";
        return 2;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(arguments.takeFirst(), QStringLiteral("peer"));
    if (!connection.isConnected()) {
        std::cerr << "dbuspeer: cannot connect to the bus\n";
        return 1;
    }
    Peer peer;
    QStringList carried;
    EventBridge::Options options;
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        const QStringList value = arguments.isEmpty() ? QStringList() : arguments.first().split(QLatin1Char(':'));
        if (option == QLatin1String("--mint")) {
            options |= EventBridge::MintReceivedNames | EventBridge::ReceiveAllNames;
            continue;
        }
        arguments.removeFirst();
        if (option == QLatin1String("--carry")) {
            carried += value.join(QLatin1Char(':')).split(QLatin1Char(','));
        } else if (option == QLatin1String("--echo") && value.size() == 2) {
            peer.echoFrom = typeOf(value[0]);
            peer.echoTo = typeOf(value[1]);
            carried.append(value[0]); // a bridge delivers what it carries
            EventHelper::GetInstance()->RegisterListener(&peer, peer.echoFrom);
        } else if (option == QLatin1String("--count") && value.size() == 2) {
            peer.counted = typeOf(value[0]);
            peer.expected = value[1].toInt();
            carried.append(value[0]);
            EventHelper::GetInstance()->RegisterListener(&peer, peer.counted);
        } else {
            std::cerr << "dbuspeer: bad option " << qPrintable(option) << '\n';
            return 2;
        }
    }
    EventBridge bridge(connection, carried, options);
    QObject::connect(&bridge, &EventBridge::connectedChanged, &app, [] {
        say("disconnected");
        QCoreApplication::quit();
    });
    // A call to the bus returns after the bridge's subscription, sent
    // before it, has been taken.
    connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));

    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(got));
        for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QStringList command = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            if (command == QStringList{QStringLiteral("quit")}) {
                QCoreApplication::quit();
            } else if (command.size() == 3 && command[0] == QLatin1String("spray")) {
                // One event each of COUNT names PREFIX0, PREFIX1, ..., from
                // a bridge of their own, kept to the end.
                QStringList names;
                for (int i = 0; i < command[2].toInt(); ++i) {
                    names.append(command[1] + QString::number(i));
                }
                auto *sprayer = new EventBridge(connection, names, EventBridge::SendOnly, &app);
                for (QEvent::Type type : sprayer->types()) {
                    deliver(type, {});
                }
                say("sprayed " + QByteArray::number(names.size()));
            } else if (command.size() == 4 && command[0] == QLatin1String("send")) {
                const QEvent::Type type = typeOf(command[1]);
                const int count = command[2].toInt();
                for (int seq = 0; seq < count; ++seq) {
                    deliver(type, {CorvaneEventArg(QStringLiteral("sender"), command[3]), CorvaneEventArg(QStringLiteral("seq"), seq)});
                }
                say("sent " + QByteArray::number(count));
            }
        }
    });
    say("ready");
    const int status = app.exec();
    EventHelper::GetInstance()->UnregisterListener(&peer, QEvent::None);
    return status;
}
