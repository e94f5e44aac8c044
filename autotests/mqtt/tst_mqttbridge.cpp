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

#include "fixtures.h"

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
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimeZone>

#include <climits>
#include <csignal>
#include <memory>

#include <unistd.h>

// Checks the bridge end to end by sending real messages between processes. An event goes from
// deliver() through this process's EventHelper to a bridge, on to a mosquitto broker, and from
// there to an mqttpeer process, whose answers are read a line at a time; what comes the other way
// ends in a Receiver. Payloads that a bridge would not write are built with message() and
// argument() and sent by publishRaw(). The tests share one temporary directory, one main broker
// and the process-wide registry, so each uses event names of its own. Being connected is not yet
// being subscribed, so tests that count arrivals first prove the subscription.
Q_DECLARE_METATYPE(QList<CorvaneEventArg>)

namespace
{
// The number a name gets belongs to this process; between processes the name is what counts.
// Asking here also makes the name known to this process, so a test that needs an unknown name must
// not pass it through this function.
QEvent::Type typeOf(const char *name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(QString::fromLatin1(name)));
}

// The event lives on this function's stack and is gone when the call returns. A listener that
// wants it later needs a copy, which is what Receiver keeps.
void deliver(QEvent::Type type, const QList<CorvaneEventArg> &arguments = {})
{
    CorvaneEvent event(type, arguments);
    EventHelper::GetInstance()->Deliver(&event);
}

// A process of mqttpeer.
class Peer : public LineProcess
{
public:
    // The port goes before the options because mqttpeer takes its first argument as the port. The
    // process is started by the base class's constructor, so it is not ready when this returns:
    // wait for "connected" before relying on its subscriptions.
    Peer(quint16 port, const QStringList &arguments)
        : LineProcess(QStringLiteral(MQTTPEER), QStringList{QString::number(port)} + arguments)
    {
    }
};

// Payloads written by hand, as another implementation would write them.
struct Writer {
    // Must stay declared before `out`, whose initialiser takes its address: members are built in
    // order of declaration and destroyed in reverse, so the stream never outlives its buffer.
    QByteArray bytes;
    QCborStreamWriter out{&bytes};
};

// Writes a message as an array of five: version, sender, hops, event name, arguments. The array
// lengths are written ahead of the content, so `argumentCount` must equal the number of arguments
// that the callback writes. With no arguments and version 2, for example, the result is [2,
// "another process", 0, "mqttHostile", []].
QByteArray message(const char *name, const std::function<void(QCborStreamWriter &)> &arguments, int argumentCount, quint64 version = 1,
                   quint64 hops = 0)
{
    Writer w;
    w.out.startArray(5);
    w.out.append(version);
    w.out.append(QStringLiteral("another process"));
    w.out.append(hops);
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
    // Captured by value, as the function returned is run later, by message(), when references to
    // this call's parameters could be dangling. With the name "n", kind 1 and a callback that
    // writes 5, it appends ["n", [1, 5]].
    return [=](QCborStreamWriter &out) {
        out.startArray(2);
        out.append(name);
        out.startArray(2);
        out.append(kind);
        // Must write exactly one CBOR item: the inner array was opened for two, and the kind is
        // the first.
        data(out);
        out.endArray();
        out.endArray();
    };
}

// qWaitFor() keeps the event loop running while it polls, so the bridge can make progress in the
// meantime. True says that the connection stands, not that the broker has taken the subscriptions;
// subscribed() tests that.
bool waitConnected(MqttBridge &bridge, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return bridge.isConnected(); }, timeout);
}

// Runs a program to its end; false where it fails.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // waitForFinished() is also false where the program could not be started or took longer than
    // 60 seconds. The exit status is looked at before the exit code, which means nothing after a
    // crash.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The two arguments that mqttpeer's --count looks up by name. It expects 0, 1, 2, ... from each
// sender, so an event lost, repeated or overtaken turns its answer into "out of order".
QList<CorvaneEventArg> sequenced(const QString &sender, int seq)
{
    return {CorvaneEventArg(QStringLiteral("sender"), sender), CorvaneEventArg(QStringLiteral("seq"), seq)};
}

// Every message logged meanwhile, whatever its kind.
class Messages
{
public:
    // Have one of these at a time, since the list is shared and emptied here. The handler keeps
    // the texts and passes nothing on, so QTest does not see them either: QTest::ignoreMessage()
    // has no effect while an object of this class lives.
    Messages()
    {
        seen().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { seen().append(text); });
    }
    ~Messages()
    {
        qInstallMessageHandler(previous);
    }
    // Static because a Qt message handler is a plain function pointer: its lambda can capture
    // nothing, and so has no object to write to.
    static QStringList &seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    QtMessageHandler previous;
};
} // namespace

// QTest runs the slots in the order of their declaration, with initTestCase() before them and
// cleanupTestCase() after them, and runs a slot once for each row of its _data slot. A failed
// QVERIFY or QCOMPARE returns from the function it stands in, so later lines can rely on what was
// checked.
class tst_MqttBridge : public QObject
{
    Q_OBJECT

private:
    // Holds the brokers' configurations and saved state, the certificates, the password file and
    // the payload file. Declared before `broker`, so the directory is removed after the broker's
    // process has been stopped.
    QTemporaryDir dir;
    // The main broker, shared by the tests that need nothing special of it. A test that restarts
    // its broker or needs other settings starts one of its own.
    std::unique_ptr<Broker> broker;

    // A bridge of this process on the test's broker, carrying @p names.
    std::unique_ptr<MqttBridge> bridge(const QStringList &names, MqttBridge::Options options = MqttBridge::NoOptions)
    {
        // Returned unconnected, so that a test can still set limits, retention or quality of
        // service before it calls connectToBroker().
        auto made = std::make_unique<MqttBridge>(names, options);
        made->setBroker(QStringLiteral("127.0.0.1"), broker->port);
        // The same prefix that mqttpeer uses by default; with another, the two would not meet on
        // any topic.
        made->setTopicPrefix(QStringLiteral("test/events"));
        return made;
    }

    // The certificates of a CA and of a broker at 127.0.0.1 that it signed,
    // and of another CA; made once.
    QString certificate(const QString &name)
    {
        const QString path = dir.filePath(name);
        // `name` chooses the path returned, not what is made: the first call makes the whole set,
        // whichever file it asks for.
        if (!QFile::exists(dir.filePath(QStringLiteral("other-ca.crt")))) {
            // -nodes leaves the keys without a passphrase. The broker starts unattended, with
            // nobody to type one.
            const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                 QStringLiteral("-nodes")};
            QFile extensions(dir.filePath(QStringLiteral("server.ext")));
            extensions.open(QIODevice::WriteOnly);
            // Clients reach the broker by its address, not by a host name, so the certificate has
            // to carry that address as an alternative name of type IP. It is handed over with
            // -extfile when the certificate is signed.
            extensions.write("subjectAltName=IP:127.0.0.1\n");
            extensions.close();
            for (const char *ca : {"ca", "other-ca"}) {
                const QString base = dir.filePath(QString::fromLatin1(ca));
                // Both CAs are self-signed and made the same way. The second signs nothing: it is
                // there to be trusted by a client that must then turn the broker down.
                run(QStringLiteral(OPENSSL), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                                                 + QStringList{QStringLiteral("-keyout"), base + QStringLiteral(".key"), QStringLiteral("-out"),
                                                               base + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                                               QStringLiteral("-subj"), QStringLiteral("/CN=Test CA ") + QString::fromLatin1(ca)});
            }
            run(QStringLiteral(OPENSSL), QStringList{QStringLiteral("req")} + ec
                                             + QStringList{QStringLiteral("-keyout"), dir.filePath(QStringLiteral("server.key")), QStringLiteral("-out"),
                                                           dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
            // Signs the request with the first CA's key, which makes that CA the one whose
            // certificate lets a client accept the broker.
            run(QStringLiteral(OPENSSL),
                {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"),
                 dir.filePath(QStringLiteral("ca.crt")), QStringLiteral("-CAkey"), dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-out"), dir.filePath(QStringLiteral("server.crt")), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                 extensions.fileName()});
        }
        return path;
    }

    // Publishes @p payload to @p topic with mosquitto_pub, as an outside client.
    bool publishRaw(const QString &topic, const QByteArray &payload, quint16 port = 0, const QStringList &login = {})
    {
        // The payload goes through a file because it may be empty or hold NUL and other bytes that
        // a command line cannot carry. The file is written anew for each call.
        QFile file(dir.filePath(QStringLiteral("payload")));
        if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) {
            return false;
        }
        file.close();
        // Blocks until mosquitto_pub has ended, without running this thread's event loop, so a
        // caller has to wait separately for the arrival. True means that the program succeeded,
        // not that a bridge took the message. Port 0 stands for the main broker; `login` is added
        // as further options.
        return QProcess::execute(QStringLiteral(MOSQUITTO_PUB),
                                 QStringList{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port ? port : broker->port),
                                             QStringLiteral("-t"), topic, QStringLiteral("-f"), file.fileName()}
                                     + login)
            == 0;
    }

    // Publishes a harmless event of @p name to @p topic until @p receiver
    // has it: then the bridge's subscriptions are in place (the broker
    // takes them in its own time). What the receiver got is cleared.
    bool subscribed(const QString &topic, const char *name, Receiver &receiver, quint16 port = 0, const QStringList &login = {})
    {
        // A well-formed message with one boolean argument, so that the bridge under test accepts
        // it and refusedCount() stays as it was.
        const QByteArray probe = message(name, argument(QStringLiteral("probe"), 0, [](QCborStreamWriter &out) { out.append(true); }), 1);
        // Publishes again each time 300 ms pass without an arrival, for up to 10 seconds, since a
        // message published before the subscription is in place does not come later. The receiver
        // must already be registered for `name`. A probe that arrives is an ordinary delivery for
        // the bridge and shows in its deliveredCount().
        const bool got = QTest::qWaitFor([&] {
            publishRaw(topic, probe, port, login);
            return QTest::qWaitFor([&] { return !receiver.events.isEmpty(); }, 300);
        }, 10000);
        receiver.events.clear();
        return got;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        broker = std::make_unique<Broker>(dir.path(), QStringLiteral("main"));
        // The null text adds nothing to the configuration, so start() writes a plain listener that
        // takes anonymous clients. A failure in this slot keeps the tests from running, which is
        // why they use `broker` without a check.
        QVERIFY(broker->start(QString()));
    }

    void cleanupTestCase()
    {
        broker.reset();
        // Last of all: the tests' receivers and bridges are locals and gone by now. A Receiver
        // still turns to the registry in its destructor.
        EventHelper::Kill();
    }

    void connects()
    {
        auto made = bridge({QStringLiteral("mqttConnects")});
        QVERIFY(!made->isConnected());
        // Set up before the connection is asked for, so that the first change cannot be missed.
        QSignalSpy changed(made.get(), &MqttBridge::connectedChanged);
        QVERIFY(made->connectToBroker());
        QVERIFY(changed.wait(10000));
        QCOMPARE(changed.constFirst().constFirst().toBool(), true);
        QVERIFY(made->isConnected());
        made->disconnectFromBroker();
        // No waiting here: disconnectFromBroker() must have changed the state and sent its signal
        // by the time it returns. The two signals are one for connecting and one for
        // disconnecting.
        QVERIFY(!made->isConnected());
        QCOMPARE(changed.size(), 2);
    }

    void roundTrip_data()
    {
        // The Q_DECLARE_METATYPE near the top is what allows a list of arguments as a column, and
        // QFETCH to read it back.
        QTest::addColumn<QList<CorvaneEventArg>>("arguments");
        const auto one = [](const char *name, const QVariant &value) {
            return QList<CorvaneEventArg>{CorvaneEventArg(QString::fromLatin1(name), value)};
        };
        QTest::newRow("none") << QList<CorvaneEventArg>();
        QTest::newRow("bool") << one("b", true);
        QTest::newRow("int") << one("i", -7);
        // Above INT_MAX, 2147483647, so it would not survive being carried as an int. The rows for
        // the other integer types likewise use values at or near the edges, or ones that need the
        // full width.
        QTest::newRow("uint") << one("u", 4000000000u);
        QTest::newRow("qlonglong") << one("ll", -(qlonglong(1) << 40));
        QTest::newRow("qulonglong") << one("ull", qulonglong(18446744073709551615ull));
        // fromValue() keeps the type short; passed directly, the value would become an int, and
        // roundTrip() compares types too.
        QTest::newRow("short") << one("s", QVariant::fromValue(short(-3)));
        QTest::newRow("ushort") << one("us", QVariant::fromValue(ushort(65535)));
        QTest::newRow("uchar") << one("uc", QVariant::fromValue(uchar(255)));
        QTest::newRow("double") << one("d", 0.1);
        // Quotes, a character of two bytes in UTF-8, and one outside the basic plane, which takes
        // two QChars in a QString and four bytes in UTF-8.
        QTest::newRow("text") << one("t", QStringLiteral("Door \"open\" \u00e9 \U0001F6AA"));
        QTest::newRow("empty text") << one("t", QString());
        // The length is given because the literal holds a NUL, at which a QByteArray made without
        // it would end. The byte 0xff cannot occur in UTF-8, so this passes only if bytes are not
        // treated as text.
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
        // Its width does not fit an int: it crosses by its corners.
        QTest::newRow("rectangle at int's edges") << one("r", QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)));
        // Arguments are a sequence, not a map: both of those named "a" must arrive, with the
        // nameless one still between them.
        QTest::newRow("repeated and empty names, in order")
            << QList<CorvaneEventArg>{CorvaneEventArg(QStringLiteral("a"), 1), CorvaneEventArg(QString(), 2), CorvaneEventArg(QStringLiteral("a"), 3)};
    }

    // Each kind of value crosses the broker twice, there and back through
    // another process, and arrives as it was, with its type.
    void roundTrip()
    {
        QFETCH(QList<CorvaneEventArg>, arguments);
        // Started and awaited before the first ping, so that the peer's subscription to mqttPing
        // is in place. It sends the same arguments back as mqttPong.
        Peer peer(broker->port, {QStringLiteral("--echo"), QStringLiteral("mqttPing:mqttPong")});
        QVERIFY(!peer.waitFor(QStringLiteral("connected")).isNull());
        auto made = bridge({QStringLiteral("mqttPing"), QStringLiteral("mqttPong")});
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        Receiver pongs(typeOf("mqttPong"));
        // Subscriptions take a round trip: the first ping may be early.
        QVERIFY(QTest::qWaitFor([&] {
            // Sent again only while no answer is there. A slow answer can thus be followed by a
            // second one, which is why the first alone is looked at.
            if (pongs.events.isEmpty()) {
                deliver(typeOf("mqttPing"), arguments);
            }
            return QTest::qWaitFor([&] { return !pongs.events.isEmpty(); }, 300);
        }, 10000));
        const CorvaneEvent &got = pongs.events.constFirst();
        // Checked before the loop, which uses the same index for both lists and would otherwise
        // run past the end of `arguments`.
        QCOMPARE(int(std::distance(got.begin(), got.end())), arguments.size());
        int i = 0;
        for (const CorvaneEventArg &argument : got) {
            QCOMPARE(argument.getName(), arguments[i].getName());
            // Compared separately because QVariant's == may convert numbers first: an int 3 equals
            // a double 3.0, so a changed type could go unnoticed.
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
        Receiver received(typeOf("mqttSeq"));
        // The probe has no "seq" argument. It is cleared from the receiver here, so that index 0
        // below is the peer's first event.
        QVERIFY(subscribed(QStringLiteral("test/events/mqttSeq"), "mqttSeq", received));
        peer.command("send mqttSeq 1000 peer");
        // A lost event keeps the count below 1000 until the time is up. A repeated one shifts the
        // rest: were number 5 to come twice, events[6] would hold 5 and the comparison would fail.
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
        // Valid as it stands; the rows below spoil it in one way at a time.
        const QByteArray good = message("mqttHostile", argument(QStringLiteral("n"), 1, intOf(1)), 1);
        QTest::newRow("not CBOR") << topic << QByteArray("{\"severity\": 3}") << "cannot be read";
        QTest::newRow("empty") << topic << QByteArray() << "cannot be read";
        // The byte cut off is the argument's value: arrays of known length have no end mark, so
        // the 1 is the last byte of the message.
        QTest::newRow("cut off") << topic << good.left(good.size() - 1) << "cannot be read";
        // The first copy alone would be accepted, so this shows that the bridge looks at what
        // comes after the message too.
        QTest::newRow("something after it") << topic << good + good << "something follows the message";
        QTest::newRow("another version") << topic << message("mqttHostile", none, 0, 2) << "version 2 is not known";
        QTest::newRow("passed more than 8 gateways") << topic << message("mqttHostile", none, 0, 1, 9) << "passed more than 8 gateways";
        // 9 is a hop count that can be read but is over the limit, while 256 is not accepted as a
        // count at all, hence the two different reasons.
        QTest::newRow("hops out of their range") << topic << message("mqttHostile", none, 0, 1, 256) << "the hops is out of its range";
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
                   // Writes the pairs "k": [1, 0] and "k": [1, 1]; a value inside a map has its
                   // own kind, as an argument does. A QVariantMap holds one value for a key, so
                   // taking this message would silently drop one of them.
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
                       // Each turn opens a list of one element and that element's [kind, data]
                       // pair. The kind of the outermost list has already been written by
                       // argument().
                       out.startArray(1);
                       out.startArray(2);
                       out.append(quint64(12));
                   }
                   // The loop above ran 16 times, so this empty list is the 17th, one more than is
                   // allowed.
                   out.startArray(0);
                   out.endArray();
                   for (int i = 1; i < 17; ++i) {
                       // Two calls a turn, for the pair and for the list around it.
                       out.endArray();
                       out.endArray();
                   }
               }), 1)
            << "nested deeper than 16";
        QTest::newRow("a NUL in text") << topic
                                       << message("mqttHostile", argument(QStringLiteral("t"), 9, [](QCborStreamWriter &out) { out.append(QStringLiteral("a\0b")); }), 1)
                                       << "NUL";
        // 0xc3 begins a sequence of two bytes, but "(" cannot continue one. appendTextString()
        // writes the bytes as they are given.
        QTest::newRow("text that is not UTF-8") << topic
                                                << message("mqttHostile", argument(QStringLiteral("t"), 9, [](QCborStreamWriter &out) { out.appendTextString("a\xc3(", 3); }), 1)
                                                << "not valid UTF-8";
        // Seven letters put 0xc3 in the eighth place and the byte that should continue it in the
        // ninth, so a check that takes eight bytes at a time meets the sequence split in two.
        QTest::newRow("text that is not UTF-8 at its eighth byte")
            << topic << message("mqttHostile", argument(QStringLiteral("t"), 9, [](QCborStreamWriter &out) { out.appendTextString("abcdefg\xc3(", 9); }), 1)
            << "not valid UTF-8";
        // A text string that says it is 4 GiB long, in a short payload:
        // refused before anything is made of that size.
        QByteArray long_ = message("mqttHostile", argument(QStringLiteral("t"), 9, [](QCborStreamWriter &out) { out.append(QStringLiteral("abc")); }), 1);
        // 0x63 is CBOR's head for a text of 3 bytes; 0x7a says that a length of four bytes
        // follows, here 4294967295. The literals are split because "abc" are hexadecimal digits
        // and would be read as part of the escape before them.
        long_.replace(QByteArray("\x63" "abc"), QByteArray("\x7a\xff\xff\xff\xff" "abc"));
        QTest::newRow("a text longer than the payload") << topic << long_ << "cut off";
        // One byte over the limit that hostilePayloads() sets. It is not a readable message
        // either, so the reason shows that the size is checked first.
        QTest::newRow("too large") << topic << QByteArray(4097, 'x') << "larger than 4096 bytes";
        // Topic and payload agree, so that the unknown name is the one thing wrong. The row
        // depends on no code in this process making that name known.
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
        // ReceiveAllNames lets the message of the row with the unknown name reach the bridge,
        // which carries mqttHostile alone. The bridge is new for each row, so its counts start at
        // zero.
        auto made = bridge({QStringLiteral("mqttHostile")}, MqttBridge::ReceiveAllNames);
        made->setMaxPayloadSize(4096);
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        Receiver received(typeOf("mqttHostile"));
        QVERIFY(subscribed(QStringLiteral("test/events/mqttHostile"), "mqttHostile", received));
        QSignalSpy refused(made.get(), &MqttBridge::eventRefused);
        // Covers one message. QTest fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
        QVERIFY(publishRaw(topic, payload));
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.constFirst().at(0).value<MqttBridge::Direction>(), MqttBridge::Incoming);
        // The third value of the signal is the reason. It is compared in part, so the rows give
        // just the words that tell one refusal from another.
        QVERIFY2(refused.constFirst().at(2).toString().contains(reason), qPrintable(refused.constFirst().at(2).toString()));
        QCOMPARE(made->refusedCount(), quint64(1));
        QVERIFY(received.events.isEmpty());
        QVERIFY(publishRaw(QStringLiteral("test/events/mqttHostile"),
                           message("mqttHostile", argument(QStringLiteral("n"), 1, [](QCborStreamWriter &out) { out.append(qint64(7)); }), 1)));
        QVERIFY(QTest::qWaitFor([&] { return !received.events.isEmpty(); }, 10000));
        // QVariant(7) holds an int, which is what kind 1 has to become. The bridge kept its
        // connection and subscription through the refusal.
        QCOMPARE(received.events.constFirst().findArgument(QStringLiteral("n"))->getData(), QVariant(7));
        QCOMPARE(made->refusedCount(), quint64(1));
    }

    // A retained event reaches a process that starts after it was sent.
    // A flood of names new to this process from an outside publisher: the
    // mint limit's worth are entered and delivered, every other is refused
    // and counted, its warnings stop at ten, and the next event of a carried
    // name arrives.
    void floodOfNewNames()
    {
        auto made = bridge({QStringLiteral("mqttFloodCarried")}, MqttBridge::ReceiveAllNames | MqttBridge::MintReceivedNames);
        // Of the 40 new names below, 5 fit the limit and 35 are refused. The names must not be
        // known to this process beforehand, or they would need no minting.
        made->setMintLimit(5);
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        Receiver carried(typeOf("mqttFloodCarried"));
        QVERIFY(subscribed(QStringLiteral("test/events/mqttFloodCarried"), "mqttFloodCarried", carried));
        // Taken after subscribed(), whose probes were delivered as well.
        const quint64 deliveredBefore = made->deliveredCount();
        static int warnings = 0;
        // The count is static because the handler's lambda cannot capture, and so it is set back
        // here by hand.
        warnings = 0;
        struct Counting {
            // Installs the handler when the object is made, and the destructor puts the former one
            // back, even where a failing check leaves the test early. Meanwhile messages are
            // counted or dropped, not passed on to QTest.
            const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtWarningMsg && text.startsWith(QLatin1String("MqttBridge: "))) {
                    ++warnings;
                }
            });
            ~Counting() { qInstallMessageHandler(previous); }
        };
        auto counting = std::make_unique<Counting>();
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = "mqttNewName" + QByteArray::number(i);
            QVERIFY(publishRaw(QStringLiteral("test/events/") + QString::fromLatin1(name), message(name.constData(), [](QCborStreamWriter &) {}, 0)));
        }
        // 40 less the limit of 5. The names that come first use up the limit, so by the last
        // refusal the five deliveries are done and can be counted.
        QTRY_COMPARE_WITH_TIMEOUT(made->refusedCount(), quint64(35), 20000);
        counting.reset();
        QCOMPARE(made->mintedCount(), 5);
        QCOMPARE(made->deliveredCount() - deliveredBefore, quint64(5));
        QCOMPARE(warnings, 10);
        QVERIFY(publishRaw(QStringLiteral("test/events/mqttFloodCarried"), message("mqttFloodCarried", [](QCborStreamWriter &) {}, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(carried.events.size(), 1, 10000);
    }

    void retainedReachesLateStarter()
    {
        auto made = bridge({QStringLiteral("mqttAlarm")});
        // The broker keeps this event after the test. A bridge with ReceiveAllNames on the main
        // broker would be sent it too, which matters if a test that counts what arrives is moved
        // below this one.
        made->setRetained(QStringLiteral("mqttAlarm"), true);
        made->setQualityOfService(QStringLiteral("mqttAlarm"), 1);
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        deliver(typeOf("mqttAlarm"), {CorvaneEventArg(QStringLiteral("severity"), 3)});
        // Quality of service 1 has the broker acknowledge the event. Once it has, the event is
        // stored, and a peer started afterwards can get it only as the retained copy.
        QVERIFY(QTest::qWaitFor([&] { return made->acknowledgedCount() >= 1; }, 10000));
        Peer late(broker->port, {QStringLiteral("--print"), QStringLiteral("mqttAlarm")});
        QCOMPARE(late.waitFor(QStringLiteral("got ")), QStringLiteral("got mqttAlarm severity=3"));
    }

    void statusTopic_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("quits") << false;
    }

    // A process's status topic says "online" while it is connected, and
    // "offline" once it quits, or dies (the broker's Last Will).
    void statusTopic()
    {
        QFETCH(bool, killed);
        // A topic for each row, so that what the first row left behind cannot be taken for the
        // second row's status.
        const QString topic = QStringLiteral("test/status/") + QString::fromLatin1(QTest::currentDataTag());
        QProcess watcher;
        // -C 2 ends mosquitto_sub after two messages and -W 30 after 30 seconds at the latest, so
        // the watcher ends by itself even if a status never comes.
        watcher.start(QStringLiteral(MOSQUITTO_SUB), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker->port),
                                                      QStringLiteral("-t"), topic, QStringLiteral("-C"), QStringLiteral("2"), QStringLiteral("-W"),
                                                      QStringLiteral("30")});
        QVERIFY(watcher.waitForStarted());
        auto peer = std::make_unique<Peer>(broker->port, QStringList{QStringLiteral("--status"), topic, QStringLiteral("--carry"), QStringLiteral("mqttStatus")});
        QVERIFY(!peer->waitFor(QStringLiteral("connected")).isNull());
        QVERIFY(QTest::qWaitFor([&] { return watcher.canReadLine(); }, 10000));
        QCOMPARE(watcher.readLine(), QByteArray("online\n"));
        if (killed) {
            ::kill(pid_t(peer->process.processId()), SIGKILL);
            // Reaps the process, so that the destructor run by reset() finds it ended and does not
            // write "quit" to it. In the other row reset() does send "quit", and the peer leaves
            // in an orderly way.
            peer->process.waitForFinished();
        }
        peer.reset();
        QVERIFY(watcher.waitForFinished(30000));
        // Everything left of the output is compared, so a further "online" or any other text in
        // between would fail.
        QCOMPARE(watcher.readAll(), QByteArray("offline\n"));
    }

    // QoS 1 events that a persistent session misses while it is away,
    // across its broker killed and restarted with its persistence, arrive
    // in order once it is back; what was sent while the broker was down
    // waited in the bridge, which reconnected by itself.
    void persistentSessionAcrossBrokerRestart()
    {
        Broker own(dir.path(), QStringLiteral("persistent"));
        QVERIFY(own.start(QString()));
        // Used for both peers: the broker recognises the returning session by its client ID. The
        // count of 60 is kept inside the peer's process and begins at zero in the second one.
        const QStringList session{QStringLiteral("--client"), QStringLiteral("tst-persistent"), QStringLiteral("--persistent"), QStringLiteral("--qos"),
                                  QStringLiteral("mqttKept:1"), QStringLiteral("--count"), QStringLiteral("mqttKept:60")};
        {
            // Lives just long enough to leave its session and subscription with the broker, and
            // quits at the end of the block, before the first event is sent.
            Peer first(own.port, session);
            QVERIFY(!first.waitFor(QStringLiteral("connected")).isNull());
        }
        auto made = std::make_unique<MqttBridge>(QStringList{QStringLiteral("mqttKept")}, MqttBridge::SendOnly);
        made->setBroker(QStringLiteral("127.0.0.1"), own.port);
        made->setTopicPrefix(QStringLiteral("test/events"));
        made->setQualityOfService(QStringLiteral("mqttKept"), 1);
        made->setReconnectDelays(100, 500);
        QVERIFY(made->connectToBroker());
        QVERIFY(waitConnected(*made));
        const QEvent::Type kept = typeOf("mqttKept");
        int seq = 0;
        for (; seq < 20; ++seq) {
            deliver(kept, sequenced(QStringLiteral("test"), seq));
        }
        // Acknowledged means that the broker has the first 20, so they are no longer the bridge's
        // to resend.
        QVERIFY(QTest::qWaitFor([&] { return made->acknowledgedCount() >= 20; }, 10000));
        QTest::qWait(1500); // the broker's next save
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was lost")));
        // SIGKILL gives the broker no chance to save on its way out: what it had not written by
        // now would be lost, the peer's session included.
        own.stop(SIGKILL);
        // The bridge must have noticed the loss before more is sent, so that numbers 20 to 39 all
        // go to its queue and the count of 20 below is exact.
        QVERIFY(QTest::qWaitFor([&] { return !made->isConnected(); }, 10000));
        for (; seq < 40; ++seq) {
            deliver(kept, sequenced(QStringLiteral("test"), seq));
        }
        QCOMPARE(made->queuedCount(), 20);
        // Without an argument start() keeps the earlier configuration, and port and directory are
        // unchanged, so the broker loads its saved state and the bridge finds it where it was.
        QVERIFY(own.start());
        QVERIFY(waitConnected(*made, 20000));
        for (; seq < 60; ++seq) {
            deliver(kept, sequenced(QStringLiteral("test"), seq));
        }
        QVERIFY(QTest::qWaitFor([&] { return made->queuedCount() == 0 && made->acknowledgedCount() >= 60; }, 10000));
        Peer back(own.port, session);
        // In order means 0 to 59 without a gap or a repeat: 20 saved by the broker, 20 that waited
        // in the bridge and 20 sent after the return.
        QCOMPARE(back.waitFor(QStringLiteral("received")), QStringLiteral("received 60 in order"));
        QCOMPARE(made->refusedCount(), quint64(0));
    }

    // What is sent before the bridge is connected waits, up to its limit;
    // the rest is refused.
    void queueWhileDisconnected()
    {
        auto made = bridge({QStringLiteral("mqttQueued")});
        // The first limit is the one met here: events 0, 1 and 2 wait, while 3 and 4 are refused
        // with one warning each, hence the two ignoreMessage() calls. The newest are turned away,
        // not the oldest dropped, as the peer's "in order" confirms.
        made->setOutgoingLimits(3, 1 << 20);
        Peer peer(broker->port, {QStringLiteral("--count"), QStringLiteral("mqttQueued:3")});
        QVERIFY(!peer.waitFor(QStringLiteral("connected")).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no more events may wait")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no more events may wait")));
        for (int seq = 0; seq < 5; ++seq) {
            deliver(typeOf("mqttQueued"), sequenced(QStringLiteral("test"), seq));
        }
        QCOMPARE(made->queuedCount(), 3);
        QCOMPARE(made->refusedCount(), quint64(2));
        QVERIFY(made->connectToBroker());
        QCOMPARE(peer.waitFor(QStringLiteral("received")), QStringLiteral("received 3 in order"));
        QCOMPARE(made->queuedCount(), 0);
    }

    void tls_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("connects");
        QTest::newRow("the broker's CA") << QStringLiteral("ca.crt") << true;
        QTest::newRow("another CA") << QStringLiteral("other-ca.crt") << false;
    }

    // With TLS, a bridge connects to a broker its CA signed, and to no other.
    void tls()
    {
        QFETCH(QString, ca);
        QFETCH(bool, connects);
        const QString caFile = certificate(ca);
        Broker secure(dir.path(), QStringLiteral("tls"));
        // The text has a "listener " line of its own, so Broker::start() adds no plain one. The
        // three paths are filled in by a single arg() call, so a percent sign in one of them is
        // not taken for a placeholder.
        QVERIFY(secure.start(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\ncafile %2\ncertfile %3\nkeyfile %4\n")
                                 .arg(secure.port)
                                 .arg(certificate(QStringLiteral("ca.crt")), certificate(QStringLiteral("server.crt")), certificate(QStringLiteral("server.key")))));
        MqttBridge made(QStringList{QStringLiteral("mqttSecure")});
        made.setBroker(QStringLiteral("127.0.0.1"), secure.port);
        made.setTopicPrefix(QStringLiteral("test/events"));
        made.setTls(caFile);
        if (!connects) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no connection to 127.0.0.1")));
        }
        // True for the wrong CA as well: the call starts the attempt, and the broker's certificate
        // is looked at later.
        QVERIFY(made.connectToBroker());
        if (!connects) {
            // That something does not happen cannot be waited for, so the bridge is given two
            // seconds in which it could have connected.
            QTest::qWait(2000);
            QVERIFY(!made.isConnected());
            return;
        }
        QVERIFY(waitConnected(made));
        Peer peer(secure.port, {QStringLiteral("--tls"), caFile, QStringLiteral("--print"), QStringLiteral("mqttSecure")});
        QVERIFY(!peer.waitFor(QStringLiteral("connected")).isNull());
        QString got;
        QVERIFY(QTest::qWaitFor([&] {
            deliver(typeOf("mqttSecure"), {CorvaneEventArg(QStringLiteral("n"), 1)});
            got = peer.waitFor(QStringLiteral("got "), 300);
            return !got.isNull();
        }, 10000));
        QCOMPARE(got, QStringLiteral("got mqttSecure n=1"));
    }

    // Against the example ACL: a panel publishes under its own prefix only;
    // what another publishes there is dropped by the broker and never
    // delivered. The user and password come from the environment, and
    // appear in no message.
    void aclKeepsPanelToItsPrefix()
    {
        const QString passwords = dir.filePath(QStringLiteral("passwords"));
        QVERIFY(run(QStringLiteral(MOSQUITTO_PASSWD), {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QStringLiteral("panel1"), QStringLiteral("secret-one")}));
        // Without -c, which would create the file anew and lose the first user.
        QVERIFY(run(QStringLiteral(MOSQUITTO_PASSWD), {QStringLiteral("-b"), passwords, QStringLiteral("panel2"), QStringLiteral("secret-two")}));
        Broker site(dir.path(), QStringLiteral("acl"));
        QVERIFY(site.start(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\nacl_file %3\n")
                               .arg(site.port)
                               .arg(passwords, QStringLiteral(ACL_EXAMPLE))));
        // Made before the bridge and kept to the end, so the search for passwords below covers
        // both bridges of this process.
        const Messages messages;
        MqttBridge made(QStringList{QStringLiteral("mqttDoor")});
        made.setBroker(QStringLiteral("127.0.0.1"), site.port);
        made.setTopicPrefix(QStringLiteral("site/panel1/events"));
        // "+" stands for exactly one level, so events of any panel are received, while the prefix
        // above confines what this bridge sends to its own.
        made.setSubscriptionPrefixes({QStringLiteral("site/+/events")});
        qputenv("CORVANEEVENT_MQTT_USERNAME", "panel1");
        qputenv("CORVANEEVENT_MQTT_PASSWORD", "secret-one");
        QVERIFY(made.connectToBroker());
        // The bridge has taken the two values during the call above. Removing them keeps them from
        // the processes started below and from the second bridge.
        qunsetenv("CORVANEEVENT_MQTT_USERNAME");
        qunsetenv("CORVANEEVENT_MQTT_PASSWORD");
        QVERIFY(waitConnected(made));
        Receiver doors(typeOf("mqttDoor"));
        QVERIFY(subscribed(QStringLiteral("site/panel2/events/mqttDoor"), "mqttDoor", doors, site.port,
                           {QStringLiteral("-u"), QStringLiteral("panel2"), QStringLiteral("-P"), QStringLiteral("secret-two")}));
        {
            // Logs in as panel2 but publishes under panel1's prefix, which is what the ACL has to
            // stop.
            Peer foreign(site.port, {QStringLiteral("--user"), QStringLiteral("panel2:secret-two"), QStringLiteral("--prefix"),
                                     QStringLiteral("site/panel1/events"), QStringLiteral("--carry"), QStringLiteral("mqttDoor")});
            QVERIFY(!foreign.waitFor(QStringLiteral("connected")).isNull());
            foreign.command("send mqttDoor 5 foreign");
            // The peer says "sent" once its bridge has been handed the events; it does not mean
            // that the broker let them through.
            QVERIFY(!foreign.waitFor(QStringLiteral("sent")).isNull());
        }
        Peer own(site.port, {QStringLiteral("--user"), QStringLiteral("panel2:secret-two"), QStringLiteral("--prefix"), QStringLiteral("site/panel2/events"),
                             QStringLiteral("--carry"), QStringLiteral("mqttDoor")});
        QVERIFY(!own.waitFor(QStringLiteral("connected")).isNull());
        own.command("send mqttDoor 1 own");
        QVERIFY(QTest::qWaitFor([&] { return !doors.events.isEmpty(); }, 10000));
        QTest::qWait(200);
        // The foreign peer had quit before the other one started, so its five events would have
        // come first; had the broker passed them on, there would be six.
        QCOMPARE(doors.events.size(), 1);
        QCOMPARE(doors.events.constFirst().findArgument(QStringLiteral("sender"))->getData().toString(), QStringLiteral("own"));

        // A wrong password is refused by the broker, and said without it.
        MqttBridge wrong(QStringList{QStringLiteral("mqttDoor")});
        wrong.setBroker(QStringLiteral("127.0.0.1"), site.port);
        wrong.setCredentials(QStringLiteral("panel1"), QStringLiteral("not-the-secret"));
        QVERIFY(wrong.connectToBroker());
        // The refusal comes after connectToBroker() has returned true, so the test waits for the
        // message that reports it.
        QVERIFY(QTest::qWaitFor([&] { return Messages::seen().join(QLatin1Char('\n')).contains(QLatin1String("did not take the bridge")); }, 10000));
        QVERIFY(!wrong.isConnected());
        for (const QString &text : Messages::seen()) {
            // The passwords in this test all contain this word, the wrong one too, so one search
            // covers them.
            QVERIFY2(!text.contains(QLatin1String("secret")), qPrintable(text));
        }
    }

    // Two sites, each with its broker, bridged by mosquitto's own bridge:
    // an event crosses from a panel on one to a panel on the other.
    void twoBrokersBridged()
    {
        Broker siteA(dir.path(), QStringLiteral("siteA"));
        Broker siteB(dir.path(), QStringLiteral("siteB"));
        QVERIFY(siteA.start(QString()));
        // The second site's broker opens the connection to the first, which is therefore started
        // before it. "both 0" passes the topics in both directions with quality of service 0, so
        // an event sent before the link is up is not made up for later.
        QVERIFY(siteB.start(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\nconnection siteA\naddress 127.0.0.1:%2\ntopic test/events/# both 0\n")
                                .arg(siteB.port)
                                .arg(siteA.port)));
        Peer onB(siteB.port, {QStringLiteral("--print"), QStringLiteral("mqttAcross")});
        QVERIFY(!onB.waitFor(QStringLiteral("connected")).isNull());
        MqttBridge onA(QStringList{QStringLiteral("mqttAcross")});
        onA.setBroker(QStringLiteral("127.0.0.1"), siteA.port);
        onA.setTopicPrefix(QStringLiteral("test/events"));
        QVERIFY(onA.connectToBroker());
        QVERIFY(waitConnected(onA));
        QString got;
        // The brokers' bridge comes up in its own time.
        QVERIFY(QTest::qWaitFor([&] {
            // Sent again on each turn until one gets across.
            deliver(typeOf("mqttAcross"), {CorvaneEventArg(QStringLiteral("from"), QStringLiteral("A"))});
            got = onB.waitFor(QStringLiteral("got "), 300);
            return !got.isNull();
        }, 30000));
        QCOMPARE(got, QStringLiteral("got mqttAcross from=A"));
    }

    // Events and passwords do not cross a network in the clear unless the
    // application says so.
    void plainTextToAnotherMachineRefused()
    {
        MqttBridge made(QStringList{QStringLiteral("mqttPlain")});
        // From a block reserved for documentation, so no real machine stands behind it.
        made.setBroker(QStringLiteral("192.0.2.1"), 1883);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not connecting to 192.0.2.1 without TLS")));
        // Refused in the call itself, unlike a wrong password or CA, which shows after it has
        // returned true.
        QVERIFY(!made.connectToBroker());
        QVERIFY(!made.isConnected());
    }
};

// Runs with a QCoreApplication: the sockets and processes need its event loop, but no display is
// required.
QTEST_GUILESS_MAIN(tst_MqttBridge)

#include "tst_mqttbridge.moc"
