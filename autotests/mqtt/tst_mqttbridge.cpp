/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The MQTT bridge against real mosquitto brokers of the test's own, each
// on a free loopback port with a configuration of its own, and processes
// of mqttpeer beside this one.

#include <CorvaneEvent>
#include <CorvaneEventMqtt/MqttBridge>
#include <EventHelper>

#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLine>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSize>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimeZone>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <unistd.h>

Q_DECLARE_METATYPE(QList<CorvaneEventArg>)

namespace
{
QEvent::Type typeOf(const char *name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(QString::fromLatin1(name)));
}

void deliver(QEvent::Type type, const QList<CorvaneEventArg> &arguments = {})
{
    CorvaneEvent event(type, arguments);
    EventHelper::GetInstance()->Deliver(&event);
}

// A mosquitto of the test's own on a free loopback port, with the lines
// given added to its configuration.
class Broker
{
public:
    Broker(const QString &dir, const QString &name)
        : dir(dir + QLatin1Char('/') + name)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }

    ~Broker()
    {
        stop(SIGKILL);
    }

    bool start(const QString &extra = QString())
    {
        if (!extra.isNull()) {
            config = extra;
        }
        QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("/mosquitto.conf"));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        QString text = QStringLiteral("persistence true\npersistence_location %1/\nautosave_on_changes true\nautosave_interval 1\n"
                                      "log_dest stderr\nlog_type error\nlog_type warning\n")
                           .arg(dir);
        // As root, mosquitto would otherwise become the user "mosquitto".
        if (const passwd *user = getpwuid(getuid())) {
            text += QStringLiteral("user %1\n").arg(QString::fromLocal8Bit(user->pw_name));
        }
        if (!config.contains(QLatin1String("listener "))) {
            text += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port);
        }
        text += config;
        file.write(text.toUtf8());
        file.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MOSQUITTO), {QStringLiteral("-c"), file.fileName()});
        if (!process.waitForStarted(5000)) {
            return false;
        }
        // Ready once it takes a connection.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(100)) {
                return true;
            }
            if (process.state() != QProcess::Running) {
                return false;
            }
            QTest::qWait(50);
        }
        return false;
    }

    void stop(int signal = SIGTERM)
    {
        if (process.state() == QProcess::Running) {
            ::kill(pid_t(process.processId()), signal);
            process.waitForFinished(5000);
        }
    }

    QString dir;
    QString config;
    quint16 port = 0;
    QProcess process;
};

// A process of mqttpeer; its answers are read a line at a time.
class Peer
{
public:
    Peer(quint16 port, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MQTTPEER), QStringList{QString::number(port)} + arguments);
    }

    ~Peer()
    {
        if (process.state() == QProcess::Running) {
            process.write("quit\n");
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }

    // Waits for a line that starts with @p start; returns it, or a null QString.
    QString waitFor(const QString &start, int timeout = 10000)
    {
        QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(start)) {
                    return line;
                }
            }
            QTest::qWait(10);
        }
        return QString();
    }

    void command(const QByteArray &line)
    {
        process.write(line + '\n');
    }

    QProcess process;
};

// A listener of the test's own that keeps a copy of what it gets.
class Receiver : public QObject
{
public:
    explicit Receiver(QEvent::Type type)
    {
        EventHelper::GetInstance()->RegisterListener(this, type);
    }
    ~Receiver() override
    {
        EventHelper::GetInstance()->UnregisterListener(this, QEvent::None);
    }
    QList<CorvaneEvent> events;

protected:
    void customEvent(QEvent *event) override
    {
        if (auto *corvane = dynamic_cast<CorvaneEvent *>(event)) {
            events.append(*corvane);
        }
    }
};

// Payloads written by hand, as another implementation would write them.
struct Writer {
    QByteArray bytes;
    QCborStreamWriter out{&bytes};
};

QByteArray message(const char *name, const std::function<void(QCborStreamWriter &)> &arguments, int argumentCount, quint64 version = 1)
{
    Writer w;
    w.out.startArray(5);
    w.out.append(version);
    w.out.append(QStringLiteral("another process"));
    w.out.append(quint64(0));
    w.out.append(QString::fromLatin1(name));
    w.out.startArray(quint64(argumentCount));
    arguments(w.out);
    w.out.endArray();
    w.out.endArray();
    return w.bytes;
}

// One argument [name, [kind, data]].
std::function<void(QCborStreamWriter &)> argument(const QString &name, quint64 kind, const std::function<void(QCborStreamWriter &)> &data)
{
    return [=](QCborStreamWriter &out) {
        out.startArray(2);
        out.append(name);
        out.startArray(2);
        out.append(kind);
        data(out);
        out.endArray();
        out.endArray();
    };
}

bool waitConnected(MqttBridge &bridge, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return bridge.isConnected(); }, timeout);
}
} // namespace

class tst_MqttBridge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<Broker> broker;

    // A bridge of this process on the test's broker, carrying @p names.
    std::unique_ptr<MqttBridge> bridge(const QStringList &names, MqttBridge::Options options = MqttBridge::NoOptions)
    {
        auto made = std::make_unique<MqttBridge>(names, options);
        made->setBroker(QStringLiteral("127.0.0.1"), broker->port);
        made->setTopicPrefix(QStringLiteral("test/events"));
        return made;
    }

    // Publishes @p payload to @p topic with mosquitto_pub, as an outside client.
    bool publishRaw(const QString &topic, const QByteArray &payload, quint16 port = 0)
    {
        QFile file(dir.filePath(QStringLiteral("payload")));
        if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) {
            return false;
        }
        file.close();
        return QProcess::execute(QStringLiteral(MOSQUITTO_PUB),
                                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port ? port : broker->port),
                                  QStringLiteral("-t"), topic, QStringLiteral("-f"), file.fileName()})
            == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        broker = std::make_unique<Broker>(dir.path(), QStringLiteral("main"));
        QVERIFY(broker->start(QString()));
    }

    void cleanupTestCase()
    {
        broker.reset();
        EventHelper::Kill();
    }

    void connects()
    {
        auto made = bridge({QStringLiteral("mqttConnects")});
        QVERIFY(!made->isConnected());
        QSignalSpy changed(made.get(), &MqttBridge::connectedChanged);
        QVERIFY(made->connectToBroker());
        QVERIFY(changed.wait(10000));
        QCOMPARE(changed.constFirst().constFirst().toBool(), true);
        QVERIFY(made->isConnected());
        made->disconnectFromBroker();
        QVERIFY(!made->isConnected());
        QCOMPARE(changed.size(), 2);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QList<CorvaneEventArg>>("arguments");
        const auto one = [](const char *name, const QVariant &value) {
            return QList<CorvaneEventArg>{CorvaneEventArg(QString::fromLatin1(name), value)};
        };
        QTest::newRow("none") << QList<CorvaneEventArg>();
        QTest::newRow("bool") << one("b", true);
        QTest::newRow("int") << one("i", -7);
        QTest::newRow("uint") << one("u", 4000000000u);
        QTest::newRow("qlonglong") << one("ll", -(qlonglong(1) << 40));
        QTest::newRow("qulonglong") << one("ull", qulonglong(18446744073709551615ull));
        QTest::newRow("short") << one("s", QVariant::fromValue(short(-3)));
        QTest::newRow("ushort") << one("us", QVariant::fromValue(ushort(65535)));
        QTest::newRow("uchar") << one("uc", QVariant::fromValue(uchar(255)));
        QTest::newRow("double") << one("d", 0.1);
        QTest::newRow("text") << one("t", QStringLiteral("Door \"open\" \u00e9 \U0001F6AA"));
        QTest::newRow("empty text") << one("t", QString());
        QTest::newRow("bytes") << one("ba", QByteArray("a\0b\xff", 4));
        QTest::newRow("string list") << one("sl", QStringList{QStringLiteral("a"), QString()});
        QTest::newRow("list") << one("l", QVariantList{1, QStringLiteral("two"), QVariantList{3.5}});
        QTest::newRow("map") << one("m", QVariantMap{{QStringLiteral("k"), 1}, {QString(), QVariantMap{{QStringLiteral("x"), true}}}});
        QTest::newRow("date") << one("date", QDate(2027, 1, 2));
        QTest::newRow("time") << one("time", QTime(23, 59, 59, 999));
        QTest::newRow("local date-time") << one("dt", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        QTest::newRow("UTC date-time") << one("dt", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)).toUTC());
        QTest::newRow("geometry") << QList<CorvaneEventArg>{
            CorvaneEventArg(QStringLiteral("p"), QPoint(1, -2)),       CorvaneEventArg(QStringLiteral("pf"), QPointF(1.5, -2.5)),
            CorvaneEventArg(QStringLiteral("s"), QSize(3, 4)),         CorvaneEventArg(QStringLiteral("sf"), QSizeF(3.5, 4.5)),
            CorvaneEventArg(QStringLiteral("r"), QRect(1, 2, 3, 4)),   CorvaneEventArg(QStringLiteral("rf"), QRectF(1, 2, 3.5, 4.5)),
            CorvaneEventArg(QStringLiteral("l"), QLine(1, 2, 3, 4)),   CorvaneEventArg(QStringLiteral("lf"), QLineF(1, 2, 3.5, 4.5))};
        QTest::newRow("repeated and empty names, in order")
            << QList<CorvaneEventArg>{CorvaneEventArg(QStringLiteral("a"), 1), CorvaneEventArg(QString(), 2), CorvaneEventArg(QStringLiteral("a"), 3)};
    }

    // Each kind of value crosses the broker twice, there and back through
    // another process, and arrives as it was, with its type.
    void roundTrip()
    {
        QFETCH(QList<CorvaneEventArg>, arguments);
        Peer peer(broker->port, {QStringLiteral("--echo"), QStringLiteral("mqttPing:mqttPong")});
        QVERIFY(!peer.waitFor(QStringLiteral("connected")).isNull());
        auto made = bridge({QStringLiteral("mqttPing"), QStringLiteral("mqttPong")});
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        Receiver pongs(typeOf("mqttPong"));
        // Subscriptions take a round trip: the first ping may be early.
        QVERIFY(QTest::qWaitFor([&] {
            if (pongs.events.isEmpty()) {
                deliver(typeOf("mqttPing"), arguments);
            }
            return QTest::qWaitFor([&] { return !pongs.events.isEmpty(); }, 300);
        }, 10000));
        const CorvaneEvent &got = pongs.events.constFirst();
        QCOMPARE(int(std::distance(got.begin(), got.end())), arguments.size());
        int i = 0;
        for (const CorvaneEventArg &argument : got) {
            QCOMPARE(argument.getName(), arguments[i].getName());
            QCOMPARE(argument.getData().userType(), arguments[i].getData().userType());
            QCOMPARE(argument.getData(), arguments[i].getData());
            ++i;
        }
        QCOMPARE(made->refusedCount(), quint64(0));
    }

    // Many events from another process arrive, all and in order.
    void inOrder()
    {
        auto made = bridge({QStringLiteral("mqttSeq")});
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        Peer peer(broker->port, {QStringLiteral("--carry"), QStringLiteral("mqttSeq")});
        QVERIFY(!peer.waitFor(QStringLiteral("connected")).isNull());
        QTest::qWait(200); // the test's subscription is in place by now
        Receiver received(typeOf("mqttSeq"));
        peer.command("send mqttSeq 1000 peer");
        QVERIFY(QTest::qWaitFor([&] { return received.events.size() >= 1000; }, 20000));
        for (int seq = 0; seq < 1000; ++seq) {
            QCOMPARE(received.events[seq].findArgument(QStringLiteral("seq"))->getData().toInt(), seq);
        }
    }

    void hostilePayloads_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("reason");
        const auto none = [](QCborStreamWriter &) {};
        const auto intOf = [](qint64 v) { return [v](QCborStreamWriter &out) { out.append(v); }; };
        const QString topic = QStringLiteral("test/events/mqttHostile");
        const QByteArray good = message("mqttHostile", argument(QStringLiteral("n"), 1, intOf(1)), 1);
        QTest::newRow("not CBOR") << topic << QByteArray("{\"severity\": 3}") << "cannot be read";
        QTest::newRow("empty") << topic << QByteArray() << "cannot be read";
        QTest::newRow("cut off") << topic << good.left(good.size() - 1) << "cannot be read";
        QTest::newRow("something after it") << topic << good + good << "something follows the message";
        QTest::newRow("another version") << topic << message("mqttHostile", none, 0, 2) << "version 2 is not known";
        QTest::newRow("another name than the topic's") << topic << message("mqttOther", none, 0) << "its payload names \"mqttOther\"";
        QTest::newRow("text for an int") << topic << message("mqttHostile", argument(QStringLiteral("n"), 1, [](QCborStreamWriter &out) { out.append(QStringLiteral("3")); }), 1)
                                         << "not an integer";
        QTest::newRow("int out of its range") << topic << message("mqttHostile", argument(QStringLiteral("n"), 1, intOf(qint64(1) << 40)), 1)
                                              << "out of its range";
        QTest::newRow("a kind not known") << topic << message("mqttHostile", argument(QStringLiteral("n"), 99, intOf(1)), 1) << "kind 99";
        QTest::newRow("repeated map keys")
            << topic
            << message("mqttHostile", argument(QStringLiteral("m"), 13, [](QCborStreamWriter &out) {
                   out.startMap(2);
                   for (int i = 0; i < 2; ++i) {
                       out.append(QStringLiteral("k"));
                       out.startArray(2);
                       out.append(quint64(1));
                       out.append(qint64(i));
                       out.endArray();
                   }
                   out.endMap();
               }), 1)
            << "the key \"k\" more than once";
        QTest::newRow("nested too deep")
            << topic
            << message("mqttHostile", argument(QStringLiteral("l"), 12, [](QCborStreamWriter &out) {
                   // 17 lists in one another.
                   for (int i = 1; i < 17; ++i) {
                       out.startArray(1);
                       out.startArray(2);
                       out.append(quint64(12));
                   }
                   out.startArray(0);
                   out.endArray();
                   for (int i = 1; i < 17; ++i) {
                       out.endArray();
                       out.endArray();
                   }
               }), 1)
            << "nested deeper than 16";
        QTest::newRow("a NUL in text") << topic
                                       << message("mqttHostile", argument(QStringLiteral("t"), 9, [](QCborStreamWriter &out) { out.append(QStringLiteral("a\0b")); }), 1)
                                       << "NUL";
        QTest::newRow("too large") << topic << QByteArray(4097, 'x') << "larger than 4096 bytes";
        QTest::newRow("a name this process does not know") << QStringLiteral("test/events/mqttNotKnown") << message("mqttNotKnown", none, 0)
                                                           << "a name not known here";
    }

    // What is not the bridge's form is refused whole, counted and
    // reported, and the next event arrives.
    void hostilePayloads()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(QString, reason);
        auto made = bridge({QStringLiteral("mqttHostile")}, MqttBridge::ReceiveAllNames);
        made->setMaxPayloadSize(4096);
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        QTest::qWait(200);
        Receiver received(typeOf("mqttHostile"));
        QSignalSpy refused(made.get(), &MqttBridge::eventRefused);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
        QVERIFY(publishRaw(topic, payload));
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.constFirst().at(0).value<MqttBridge::Direction>(), MqttBridge::Incoming);
        QVERIFY2(refused.constFirst().at(2).toString().contains(reason), qPrintable(refused.constFirst().at(2).toString()));
        QCOMPARE(made->refusedCount(), quint64(1));
        QVERIFY(received.events.isEmpty());
        QVERIFY(publishRaw(QStringLiteral("test/events/mqttHostile"),
                           message("mqttHostile", argument(QStringLiteral("n"), 1, [](QCborStreamWriter &out) { out.append(qint64(7)); }), 1)));
        QVERIFY(QTest::qWaitFor([&] { return !received.events.isEmpty(); }, 10000));
        QCOMPARE(received.events.constFirst().findArgument(QStringLiteral("n"))->getData(), QVariant(7));
        QCOMPARE(made->refusedCount(), quint64(1));
    }
};

QTEST_GUILESS_MAIN(tst_MqttBridge)

#include "tst_mqttbridge.moc"
