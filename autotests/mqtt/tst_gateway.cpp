/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A process with both bridges, between a dbus-daemon and a mosquitto of the
// test's own: it forwards only when both bridges are asked to, and only one
// gateway per bus forwards. Peers on either side count what reaches them,
// by sender and sequence number, so that a missing, repeated or looping
// event shows as "out of order".

#include <CorvaneEvent>
#include <CorvaneEventDBus/EventBridge>
#include <CorvaneEventMqtt/MqttBridge>
#include <EventHelper>

#include "fixtures.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace
{
QEvent::Type typeOf(const char *name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(QString::fromLatin1(name)));
}

// An event of this process's own, of @p sender's sequence.
void deliver(QEvent::Type type, const char *sender, int seq)
{
    CorvaneEvent event(type, {CorvaneEventArg(QStringLiteral("sender"), QString::fromLatin1(sender)),
                              CorvaneEventArg(QStringLiteral("seq"), seq)});
    EventHelper::GetInstance()->Deliver(&event);
}

// gwUp goes from the bus to the broker, gwDown the other way.
const QStringList carried{QStringLiteral("gwUp"), QStringLiteral("gwDown")};
} // namespace

class tst_Gateway : public QObject
{
    Q_OBJECT

    // A bridge on the bus and one on the broker, in this process.
    struct Gateway {
        std::unique_ptr<EventBridge> toBus;
        std::unique_ptr<MqttBridge> toBroker;
    };
    Gateway gateway(bool busForward, bool brokerForward)
    {
        Gateway made;
        made.toBus = std::make_unique<EventBridge>(connection, carried, busForward ? EventBridge::Forward : EventBridge::NoOptions);
        made.toBroker = std::make_unique<MqttBridge>(carried, brokerForward ? MqttBridge::Forward : MqttBridge::NoOptions);
        made.toBroker->setTopicPrefix(QStringLiteral("test/events"));
        made.toBroker->setBroker(QStringLiteral("127.0.0.1"), broker->port);
        made.toBroker->connectToBroker();
        return made;
    }
    std::unique_ptr<LineProcess> peerOnBus(const QStringList &arguments)
    {
        return std::make_unique<LineProcess>(QStringLiteral(DBUSPEER), QStringList{address} + arguments);
    }
    std::unique_ptr<LineProcess> peerOnBroker(const QStringList &arguments)
    {
        return std::make_unique<LineProcess>(QStringLiteral(MQTTPEER), QStringList{QString::number(broker->port)} + arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (dbusDaemon.isEmpty()) {
            QTest::qSkip("dbus-daemon is not installed (Debian: dbus-daemon)", __FILE__, __LINE__);
            return;
        }
        daemon.start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine().trimmed());
        connection = QDBusConnection::connectToBus(address, QStringLiteral("test"));
        QVERIFY(connection.isConnected());
        broker = std::make_unique<Broker>(dir.path(), QStringLiteral("gateway"));
        QVERIFY(broker->start(QString()));
    }

    void cleanupTestCase()
    {
        broker.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        daemon.kill();
        daemon.waitForFinished();
    }

    // Forwarded only where both bridges have Forward; without, what one
    // bridge delivers is never sent on by the other, of another library.
    void forwarding_data()
    {
        QTest::addColumn<bool>("busForward");
        QTest::addColumn<bool>("brokerForward");
        QTest::newRow("neither") << false << false;
        QTest::newRow("the bus's bridge only") << true << false;
        QTest::newRow("the broker's bridge only") << false << true;
        QTest::newRow("both") << true << true;
    }

    void forwarding()
    {
        QFETCH(bool, busForward);
        QFETCH(bool, brokerForward);
        const bool forwards = busForward && brokerForward;
        Gateway here = gateway(busForward, brokerForward);
        QSignalSpy subscribed(here.toBroker.get(), &MqttBridge::subscribed);
        QVERIFY(subscribed.wait(10000));
        if (busForward) {
            QTRY_VERIFY(here.toBus->isForwarding());
        }
        QVERIFY(!here.toBus->isForwarding() || busForward);
        QCOMPARE(here.toBroker->isForwarding(), brokerForward);
        Receiver up(typeOf("gwUp"));
        Receiver down(typeOf("gwDown"));
        const auto onBus = peerOnBus({QStringLiteral("--carry"), QStringLiteral("gwUp"), QStringLiteral("--count"), QStringLiteral("gwDown:1")});
        const auto onBroker =
            peerOnBroker({QStringLiteral("--carry"), QStringLiteral("gwDown"), QStringLiteral("--count"), QStringLiteral("gwUp:1")});
        QVERIFY(!onBus->waitFor(QStringLiteral("ready")).isNull());
        QVERIFY(!onBroker->waitFor(QStringLiteral("connected")).isNull());
        const QString expected = forwards ? QStringLiteral("received 1 in order") : QStringLiteral("received 1 out of order");

        // Once this process has the peer's event 0, it sends its own 1 of
        // the same sender: the other side sees 0 first only if it was
        // forwarded.
        onBus->command("send gwUp 1 bus");
        QTRY_COMPARE(up.events.size(), 1);
        deliver(typeOf("gwUp"), "bus", 1);
        QCOMPARE(onBroker->waitFor(QStringLiteral("received")), expected);

        onBroker->command("send gwDown 1 broker");
        QTRY_COMPARE(down.events.size(), 1);
        deliver(typeOf("gwDown"), "broker", 1);
        QCOMPARE(onBus->waitFor(QStringLiteral("received")), expected);
    }

    // Two gateways on one bus and one broker: the bus gives its gateway
    // name to one, so each event crosses once, and the other takes over
    // when the first goes. With both forwarding, each event would cross
    // twice, and come back round.
    void oneGatewayPerBus()
    {
        Gateway first = gateway(true, true);
        QSignalSpy subscribed(first.toBroker.get(), &MqttBridge::subscribed);
        QVERIFY(subscribed.wait(10000));
        QTRY_VERIFY(first.toBus->isForwarding());
        LineProcess second(QStringLiteral(GATEWAYPEER), {address, QString::number(broker->port), carried.join(QLatin1Char(','))});
        QVERIFY(!second.waitFor(QStringLiteral("subscribed")).isNull());

        const auto onBus = peerOnBus({QStringLiteral("--carry"), QStringLiteral("gwUp"), QStringLiteral("--count"), QStringLiteral("gwDown:3")});
        const auto onBroker =
            peerOnBroker({QStringLiteral("--carry"), QStringLiteral("gwDown"), QStringLiteral("--count"), QStringLiteral("gwUp:3")});
        QVERIFY(!onBus->waitFor(QStringLiteral("ready")).isNull());
        QVERIFY(!onBroker->waitFor(QStringLiteral("connected")).isNull());
        onBroker->command("send gwDown 3 broker");
        QCOMPARE(onBus->waitFor(QStringLiteral("received")), QStringLiteral("received 3 in order"));
        onBus->command("send gwUp 3 bus");
        QCOMPARE(onBroker->waitFor(QStringLiteral("received")), QStringLiteral("received 3 in order"));

        // The first gateway's bus bridge goes: the second is given the name.
        first.toBus.reset();
        QCOMPARE(second.waitFor(QStringLiteral("forwarding")), QStringLiteral("forwarding"));
        const auto later = peerOnBus({QStringLiteral("--count"), QStringLiteral("gwDown:1")});
        QVERIFY(!later->waitFor(QStringLiteral("ready")).isNull());
        onBroker->command("send gwDown 1 later");
        QCOMPARE(later->waitFor(QStringLiteral("received")), QStringLiteral("received 1 in order"));
    }

private:
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QDBusConnection connection{QString()};
    std::unique_ptr<Broker> broker;
};

QTEST_GUILESS_MAIN(tst_Gateway)
#include "tst_gateway.moc"
