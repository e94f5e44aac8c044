/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A process on the test's broker, driven by its arguments and by commands
// on standard input; it answers on standard output, a line at a time.
//   mqttpeer PORT [--carry NAME,...] [--echo FROM:TO] [--count NAME:N]
//            [--print NAME] [--prefix P] [--subscribe P,...] [--status TOPIC]
//            [--qos NAME:Q] [--client ID] [--persistent] [--tls CA]
//            [--user NAME:PASSWORD]
// --echo: each FROM event that arrives is sent on as a TO event with the
//   same arguments. --count: once N NAME events have arrived, says whether
//   each sender's were in order ("sender" and "seq" arguments). --print:
//   each NAME event that arrives is printed with its arguments. The bridge
//   carries FROM, NAME and the names given.
// Commands: "send NAME COUNT TAG" sends COUNT NAME events with the
//   arguments "sender" = TAG and "seq" = 0, 1, ...; "quit".
// Answers: "connected" (once subscribed), "sent COUNT", "received N in order" or "received N
//   out of order", "got NAME a=1 b=text", "disconnected".

#include <CorvaneEvent>
#include <CorvaneEventMqtt/MqttBridge>
#include <EventHelper>

#include <QCoreApplication>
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

QEvent::Type typeOf(const QString &name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(name));
}

class Peer : public QObject
{
public:
    QEvent::Type echoFrom = QEvent::None;
    QEvent::Type echoTo = QEvent::None;
    QEvent::Type counted = QEvent::None;
    QList<QEvent::Type> printed;
    int expected = 0;
    int received = 0;
    bool inOrder = true;
    QHash<QString, int> next;

    void listen(QEvent::Type type)
    {
        EventHelper::GetInstance()->RegisterListener(this, type);
    }

protected:
    void customEvent(QEvent *event) override
    {
        auto *corvane = static_cast<CorvaneEvent *>(event);
        if (event->type() == echoFrom) {
            deliver(echoTo, QList<CorvaneEventArg>(corvane->begin(), corvane->end()));
        }
        if (printed.contains(event->type())) {
            QByteArray line = "got " + CorvaneEvent::getEventName(event->type()).toUtf8();
            for (const CorvaneEventArg &argument : *corvane) {
                line += ' ' + argument.getName().toUtf8() + '=' + argument.getData().toString().toUtf8();
            }
            say(line);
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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::cerr << "usage: mqttpeer PORT [options]\n";
        return 2;
    }
    const quint16 port = quint16(arguments.takeFirst().toUInt());
    Peer peer;
    QStringList carried;
    QString prefix = QStringLiteral("test/events");
    QStringList subscribed;
    QString status;
    QString client;
    QString ca;
    QString user;
    bool persistent = false;
    QHash<QString, int> qos;
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--persistent")) {
            persistent = true;
            continue;
        }
        const QString value = arguments.isEmpty() ? QString() : arguments.takeFirst();
        const QStringList pair = value.split(QLatin1Char(':'));
        if (option == QLatin1String("--carry")) {
            carried += value.split(QLatin1Char(','));
        } else if (option == QLatin1String("--echo") && pair.size() == 2) {
            peer.echoFrom = typeOf(pair[0]);
            peer.echoTo = typeOf(pair[1]);
            carried += pair;
            peer.listen(peer.echoFrom);
        } else if (option == QLatin1String("--count") && pair.size() == 2) {
            peer.counted = typeOf(pair[0]);
            peer.expected = pair[1].toInt();
            carried.append(pair[0]);
            peer.listen(peer.counted);
        } else if (option == QLatin1String("--print")) {
            peer.printed.append(typeOf(value));
            carried.append(value);
            peer.listen(peer.printed.last());
        } else if (option == QLatin1String("--prefix")) {
            prefix = value;
        } else if (option == QLatin1String("--subscribe")) {
            subscribed = value.split(QLatin1Char(','));
        } else if (option == QLatin1String("--status")) {
            status = value;
        } else if (option == QLatin1String("--qos") && pair.size() == 2) {
            qos.insert(pair[0], pair[1].toInt());
        } else if (option == QLatin1String("--client")) {
            client = value;
        } else if (option == QLatin1String("--tls")) {
            ca = value;
        } else if (option == QLatin1String("--user")) {
            user = value;
        } else {
            std::cerr << "mqttpeer: bad option " << qPrintable(option) << '\n';
            return 2;
        }
    }
    MqttBridge bridge(carried);
    bridge.setBroker(QStringLiteral("127.0.0.1"), port);
    bridge.setTopicPrefix(prefix);
    if (!subscribed.isEmpty()) {
        bridge.setSubscriptionPrefixes(subscribed);
    }
    bridge.setStatusTopic(status);
    bridge.setClientId(client);
    bridge.setPersistentSession(persistent);
    for (auto it = qos.cbegin(); it != qos.cend(); ++it) {
        bridge.setQualityOfService(it.key(), it.value());
    }
    if (!ca.isEmpty()) {
        bridge.setTls(ca);
    }
    if (!user.isEmpty()) {
        bridge.setCredentials(user.section(QLatin1Char(':'), 0, 0), user.section(QLatin1Char(':'), 1));
    }
    // Connected, for a peer that carries anything, once its subscriptions
    // are in place.
    QObject::connect(&bridge, &MqttBridge::connectedChanged, &app, [](bool connected) {
        if (!connected) {
            say("disconnected");
        }
    });
    QObject::connect(&bridge, &MqttBridge::subscribed, &app, [] { say("connected"); });
    if (!bridge.connectToBroker()) {
        return 1;
    }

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
        for (int end; (end = int(pending.indexOf('\n'))) >= 0; pending.remove(0, end + 1)) {
            const QStringList command = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            if (command == QStringList{QStringLiteral("quit")}) {
                QCoreApplication::quit();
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
    const int result = app.exec();
    EventHelper::GetInstance()->UnregisterListener(&peer, QEvent::None);
    return result;
}
