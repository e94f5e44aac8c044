/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The bridge on a real bus: a dbus-daemon of the test's own, processes of
// dbuspeer beside this one, and dbus-send and gdbus for messages that no
// bridge would send.

#include <CorvaneEvent>
#include <CorvaneEventDBus/EventBridge>
#include <EventHelper>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QDateTime>
#include <QLine>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QUrl>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using Arguments = QList<CorvaneEventArg>;

// One argument as the bridge's signal has it, for messages built by hand.
struct RawArgument {
    // The members are marshalled in this order, the name as a string and the value as a variant,
    // so one RawArgument has the D-Bus signature (sv).
    QString name;
    QDBusVariant value;
};
// Makes the struct a metatype, which QVariant::fromValue and qDBusRegisterMetaType both need.
Q_DECLARE_METATYPE(RawArgument)

QDBusArgument &operator<<(QDBusArgument &out, const RawArgument &argument)
{
    // The structure calls put the two members into one (sv). A QList of these then marshals as
    // a(sv), and with the event name in front the message has the signature sa(sv) that the bridge
    // asks for.
    out.beginStructure();
    out << argument.name << argument.value;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, RawArgument &argument)
{
    // Registration with QtDBus takes an operator for each direction, so this one has to exist
    // although these tests only write RawArguments. It reads the members in the order in which the
    // other operator writes them.
    in.beginStructure();
    in >> argument.name >> argument.value;
    in.endStructure();
    return in;
}

namespace
{
// In milliseconds, and a ceiling: the waits that take it end as soon as their condition holds, so
// a high value costs time only where something fails.
constexpr int longWait = 120000; // valgrind is slow; a pass takes seconds

// @p count strings "x".
QStringList copies(int count)
{
    QStringList list;
    // The callers ask for as many as 1048577 strings, so the room is made once.
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(QStringLiteral("x"));
    }
    return list;
}

QEvent::Type typeOf(const char *name)
{
    const QString text = QString::fromLatin1(name);
    const int known = CorvaneEvent::getEventId(text); // also once the table is full
    return QEvent::Type(known ? known : CorvaneEvent::createDynamicEvent(text));
}

// What the test's own bridge carries: what it sends, and what the peers
// send back.
QStringList carriedHere()
{
    return {QStringLiteral("probe"), QStringLiteral("ping"), QStringLiteral("flood2"), QStringLiteral("probeEcho"), QStringLiteral("flood")};
}

// Counts the bridge's warnings, and keeps them from the output, while it lives.
class WarningCounter
{
public:
    WarningCounter()
    {
        counted.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && qstrcmp(context.category, "corvane.events.dbus") == 0) {
                counted.append(text);
            }
        });
    }
    ~WarningCounter() { qInstallMessageHandler(previous); }
    static inline QStringList counted;

private:
    QtMessageHandler previous;
};

// Sends an event of @p type to every listener registered for it, as the
// runtime's modules do.
void deliver(QEvent::Type type, const Arguments &arguments = {})
{
    CorvaneEvent event(type, arguments);
    EventHelper::GetInstance()->Deliver(&event);
}

// Keeps what arrives, and checks each sender's order ("sender", "seq").
class Recorder : public QObject
{
public:
    explicit Recorder(QList<QEvent::Type> types)
        : types(std::move(types))
    {
        // The parameter has the member's name and has been moved from by now, so the loop must go
        // through this->types.
        for (QEvent::Type type : this->types) {
            EventHelper::GetInstance()->RegisterListener(this, type);
        }
    }
    ~Recorder() override
    {
        // Undoes the constructor's registrations, so that EventHelper does not keep a pointer to a
        // dead object. For this the recorder must go before EventHelper::Kill.
        for (QEvent::Type type : types) {
            EventHelper::GetInstance()->UnregisterListener(this, type);
        }
    }
    QList<QEvent::Type> types;
    // The arguments of events that have no "sender", oldest first; echoed takes its answer from
    // here.
    QList<Arguments> events;
    // For each sender, the "seq" expected next. A sender not seen yet reads as 0, so a test that
    // uses a tag again and checks the order has to clear this first.
    QHash<QString, int> next;
    // Counts the events that have a "sender"; those kept in events are not in it.
    int counted = 0;
    // Once false it stays false until a test sets it again.
    bool inOrder = true;

protected:
    void customEvent(QEvent *event) override
    {
        // The cast is unchecked, so the types given to the constructor must be ones that are sent
        // as CorvaneEvents.
        const auto &corvane = *static_cast<CorvaneEvent *>(event);
        const CorvaneEventArg *sender = corvane.findArgument(u"sender");
        if (!sender) {
            events.append(Arguments(corvane.begin(), corvane.end()));
            return;
        }
        // Whoever sends "sender" sends "seq" with it; the pointer is used without a test.
        const int seq = corvane.findArgument(u"seq")->value<int>();
        // With 0, 1, 3 from one sender, the 3 meets an expected 2 and clears inOrder. The next
        // expected value then becomes 4, so counting goes on from what really came.
        inOrder = inOrder && seq == next.value(sender->value<QString>());
        next[sender->value<QString>()] = seq + 1;
        ++counted;
    }
};

// A dbuspeer process.
class Peer
{
public:
    // @p runAs: a command and its arguments that run the peer, as another
    // user, say.
    Peer(const QString &address, const QStringList &arguments, const QStringList &runAs = {})
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList command = runAs + QStringList{QStringLiteral(DBUSPEER), address} + arguments;
        process.start(command.first(), command.mid(1));
    }
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            if (!process.waitForFinished(longWait)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
    // Waits for the line @p line (output up to it is read and dropped).
    bool says(const QByteArray &line)
    {
        QDeadlineTimer deadline(longWait);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == line) {
                    return true;
                }
            }
            if (!process.waitForReadyRead(int(deadline.remainingTime()))) {
                break;
            }
        }
        qWarning() << "dbuspeer did not say" << line;
        return false;
    }
    void command(const QByteArray &line) { process.write(line + '\n'); }
    QProcess process;
};

// Starts @p daemon on a configuration of @p policy (and what else a
// configuration holds) in @p dir, with EXTERNAL authentication; returns its
// address, or an empty string.
QString startDaemon(QProcess &daemon, const QTemporaryDir &dir, const QByteArray &policy)
{
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        return {};
    }
    config.write("<busconfig><listen>unix:dir=" + dir.path().toUtf8() + "</listen><auth>EXTERNAL</auth>" + policy + "</busconfig>");
    config.close();
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForReadyRead(longWait)) {
        return {};
    }
    return QString::fromUtf8(daemon.readLine().trimmed());
}

// The pattern is a regular expression, so callers escape brackets in it themselves. It is tied to
// the start of the message but to the end only where it has a $ of its own.
const QRegularExpression refused(const char *pattern)
{
    return QRegularExpression(QLatin1String("^EventBridge: ") + QLatin1String(pattern));
}
} // namespace

class tst_DBusBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void valuesCross_data();
    void valuesCross();
    void argumentsKeepTheirOrderAndNames();
    void valuesThatCannotCross_data();
    void valuesThatCannotCross();
    void namesThatCannotCross();
    void badMessages_data();
    void badMessages();
    void hugeArray_data();
    void hugeArray();
    void limitExactly();
    void largeMessage();
    void floodOfRefusals();
    void noEchoes();
    void sendOnly();
    void onceBeforeTheBusIsKnown();
    void eachBridgeDeliversItsTypes();
    void onlyCarriedTypesDelivered();
    void receivingNames();
    void sendersOfOtherUsers();
    void senderOfAnotherUser();
    void listenerDestroyedDuringDelivery();
    void followsItsThread();
    void interfaceDescription();
    void tenThousandFromTwoSenders();
    void receiverKilled();
    void destroyedWithEventsQueued();
    void connectionToAPeer();
    void systemBusPolicy_data();
    void systemBusPolicy();
    void fullNameTable();
    void daemonStopped();

public Q_SLOTS:
    void take(const QDBusMessage &message) { taken.append(message); }

private:
    QList<QDBusMessage> taken;
    // Sends @p arguments as a "probe", which the echo peer sends back as
    // "probeEcho"; returns what came back.
    Arguments echoed(const Arguments &arguments);

    // The bus on which most tests run; systemBusPolicy starts another for itself, and
    // connectionToAPeer needs none.
    QProcess daemon;
    QString address;
    // QDBusConnection has no default constructor, so this holds an unconnected one until
    // initTestCase assigns the real one.
    QDBusConnection connection{QString()};
    std::unique_ptr<EventBridge> bridge;
    // Answers each "probe" with a "probeEcho" from the first test to the last.
    std::unique_ptr<Peer> echo;
    std::unique_ptr<Recorder> recorder;
};

void tst_DBusBridge::initTestCase()
{
    qDBusRegisterMetaType<RawArgument>();
    qDBusRegisterMetaType<QList<RawArgument>>();
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty()) {
        // QSKIP's form, without its variadic macro, which clang's -Wpedantic
        // refuses on Qt 6 in C++17.
        QTest::qSkip("dbus-daemon is not installed (Debian: dbus-daemon)", __FILE__, __LINE__);
        return;
    }
    daemon.start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(daemon.waitForReadyRead(longWait));
    address = QString::fromUtf8(daemon.readLine().trimmed());
    connection = QDBusConnection::connectToBus(address, QStringLiteral("test"));
    QVERIFY(connection.isConnected());

    bridge.reset(new EventBridge(connection, carriedHere()));
    QCOMPARE(bridge->types().size(), 5);
    QVERIFY(bridge->isConnected());
    recorder.reset(new Recorder({typeOf("probeEcho"), typeOf("ping"), typeOf("flood")}));
    echo.reset(new Peer(address, {QStringLiteral("--carry"), QStringLiteral("probeEcho"), QStringLiteral("--echo"), QStringLiteral("probe:probeEcho")}));
    QVERIFY(echo->says("ready"));
}

void tst_DBusBridge::cleanupTestCase()
{
    // The peer leaves while the daemon still runs, the recorder unregisters before EventHelper is
    // killed, and the bridge goes before the name of its connection is given up.
    echo.reset();
    recorder.reset();
    bridge.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("test"));
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        daemon.waitForFinished();
    }
    EventHelper::Kill();
}

Arguments tst_DBusBridge::echoed(const Arguments &arguments)
{
    // Whatever is left from an earlier test would otherwise be taken for the answer.
    recorder->events.clear();
    deliver(typeOf("probe"), arguments);
    // Waits in the event loop, which is what lets the bridge deliver the answer.
    if (!QTest::qWaitFor([&] { return !recorder->events.isEmpty(); }, longWait)) {
        // An argument with a telling name, not an empty list, so that a timeout also fails the
        // test that expects an event without arguments.
        return {CorvaneEventArg(QStringLiteral("nothing came back"), QVariant())};
    }
    return recorder->events.takeFirst();
}

void tst_DBusBridge::valuesCross_data()
{
    // The two columns differ only where a value arrives as another type; same() fills both with
    // one value.
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<QVariant>("arrives");
    const auto same = [](const char *tag, const QVariant &value) { QTest::newRow(tag) << value << value; };
    same("bool", true);
    same("uchar", QVariant::fromValue<uchar>(200));
    same("short", QVariant::fromValue<short>(-3));
    same("ushort", QVariant::fromValue<ushort>(65535));
    same("int", -7);
    same("uint", 4000000000u);
    // The ends of the 64-bit ranges: a value that went through a double or a narrower integer
    // would come back changed.
    same("qlonglong", std::numeric_limits<qlonglong>::min());
    same("qulonglong", std::numeric_limits<qulonglong>::max());
    same("double", 2.5);
    // Has characters of two, three and four bytes in UTF-8; the last is a surrogate pair in
    // UTF-16.
    same("QString", QStringLiteral("T\u00fcr \u2713 \U0001F6AA"));
    same("empty QString", QString(QLatin1String("")));
    // The length is given because the literal has a NUL inside. The byte 0xff occurs in no UTF-8
    // text, so this can cross only as bytes.
    same("QByteArray with NULs", QByteArray("a\0b\xff", 4));
    same("QStringList", QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")});
    same("nested QVariantList", QVariantList{1, QStringLiteral("a"), QVariantList{2.5, QVariantMap{{QStringLiteral("k"), true}}}});
    same("empty QVariantList", QVariantList());
    QVariant lists = QStringLiteral("bottom");
    QVariant maps = lists;
    // Each pass adds one level, so both end 16 deep, the deepest that may cross.
    // valuesThatCannotCross has the same with one level more.
    for (int i = 0; i < 16; ++i) {
        lists = QVariantList{lists};
        maps = QVariantMap{{QStringLiteral("k"), maps}};
    }
    same("16 lists deep", lists);
    same("16 maps deep", maps);
    same("QVariantMap", QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringList{QStringLiteral("x")}}});
    same("QDate", QDate(2026, 12, 26));
    same("QTime", QTime(13, 14, 15, 16));
    same("QDateTime UTC", QDateTime(QDate(2026, 12, 26), QTime(6, 7, 8, 9)).toUTC());
    same("QDateTime local", QDateTime(QDate(2026, 6, 1), QTime(23, 59, 59, 999)));
    same("QPoint", QPoint(-1, 2));
    same("QPointF", QPointF(0.5, -1.25));
    same("QSize", QSize(640, 480));
    same("QSizeF", QSizeF(1.5, 2.5));
    same("QRect", QRect(1, 2, 3, 4));
    same("QRectF", QRectF(0.5, 1.5, 2.5, 3.5));
    same("QLine", QLine(1, 2, 3, 4));
    same("QLineF", QLineF(0.5, 1.5, 2.5, 3.5));
    same("QDate in a list", QVariantList{QDate(2000, 1, 1), QPoint(3, 4)});
    QTest::newRow("null QString arrives empty") << QVariant(QString()) << QVariant(QString(QLatin1String("")));
    // 1.5 is exact both as float and as double, so the comparison needs no tolerance.
    QTest::newRow("float arrives as double") << QVariant(1.5f) << QVariant(1.5);
    QTest::newRow("long arrives as qlonglong") << QVariant::fromValue(-5L) << QVariant(qlonglong(-5));
    QTest::newRow("ulong arrives as qulonglong") << QVariant::fromValue(5UL) << QVariant(qulonglong(5));
    // The change of type reaches inside: the float in the hash is a double in the map.
    QTest::newRow("QVariantHash arrives as QVariantMap")
        << QVariant(QVariantHash{{QStringLiteral("h"), 1.5f}}) << QVariant(QVariantMap{{QStringLiteral("h"), 1.5}});
}

// Each value goes out and comes back: two crossings, through two processes.
void tst_DBusBridge::valuesCross()
{
    QFETCH(QVariant, sent);
    QFETCH(QVariant, arrives);
    const Arguments back = echoed({CorvaneEventArg(QStringLiteral("value"), sent)});
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0].getName(), QStringLiteral("value"));
    // The type is compared by itself, because QVariant's == can convert between numeric types and
    // would let an int pass for a qlonglong.
    QCOMPARE(back[0].getData().userType(), arrives.userType());
    QCOMPARE(back[0].getData(), arrives);
}

void tst_DBusBridge::argumentsKeepTheirOrderAndNames()
{
    // Two arguments named "b" and two with no name: an event's arguments are a list, and a
    // crossing that went through a map would lose some of them and their order.
    const Arguments sent{CorvaneEventArg(QStringLiteral("b"), 1), CorvaneEventArg(QString(), 2), CorvaneEventArg(QStringLiteral("b"), 3),
                         CorvaneEventArg(QStringLiteral(""), QStringLiteral("four")), CorvaneEventArg(QStringLiteral("a"), 5)};
    const Arguments back = echoed(sent);
    QCOMPARE(back.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(back[i].getName(), sent[i].getName());
        QCOMPARE(back[i].getData(), sent[i].getData());
    }
    // An event without arguments still crosses as an event. An empty result means that it came
    // back, since a timeout gives one argument.
    QVERIFY(echoed({}).isEmpty());
}

void tst_DBusBridge::valuesThatCannotCross_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("invalid") << QVariant() << QStringLiteral("a value of type an invalid QVariant cannot cross");
    QTest::newRow("QUrl") << QVariant(QUrl(QStringLiteral("https://example.org/"))) << QStringLiteral("a value of type QUrl cannot cross");
    QTest::newRow("QUrl in a map") << QVariant(QVariantMap{{QStringLiteral("u"), QUrl()}}) << QStringLiteral("a value of type QUrl cannot cross");
    QTest::newRow("QDateTime with an offset") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 0)).toOffsetFromUtc(3600))
                                              << QStringLiteral("a QDateTime with an offset from UTC or a time zone cannot cross");
    // D-Bus text is UTF-8 without NUL: such text would arrive cut or changed.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString noNul = QStringLiteral("text with a NUL character cannot cross");
    QTest::newRow("QString with a NUL") << QVariant(nul) << noNul;
    QTest::newRow("QStringList with a NUL") << QVariant(QStringList{QStringLiteral("x"), nul}) << noNul;
    QTest::newRow("map key with a NUL") << QVariant(QVariantMap{{nul, 1}}) << noNul;
    QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)))
                                    << QStringLiteral("text that is not valid UTF-16 cannot cross");
    QVariant deep = 1;
    for (int i = 0; i < 16; ++i) {
        deep = QVariantList{deep};
    }
    QTest::newRow("17 lists deep") << QVariant(QVariantList{deep}) << QStringLiteral("lists or maps nested deeper than 16");
    QTest::newRow("16 lists in a map") << QVariant(QVariantMap{{QStringLiteral("k"), deep}}) << QStringLiteral("lists or maps nested deeper than 16");
    // "good" and the list are a value each: one more than an event may hold.
    const QStringList many = copies((1 << 20) - 1);
    QTest::newRow("one value too many") << QVariant(many) << QStringLiteral("more than 1048576 values");
}

// Not sent at all, said so, and the next event goes on.
void tst_DBusBridge::valuesThatCannotCross()
{
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    QSignalSpy spy(bridge.get(), &EventBridge::eventRefused);
    const quint64 sent = bridge->sentCount();
    const quint64 refusedBefore = bridge->refusedCount();
    // Has to be set before the event is sent. The text must match in full, and the test fails if
    // the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QStringLiteral("EventBridge: outgoing event \"probe\" refused: argument 1 (\"bad\"): %1").arg(reason).toUtf8().constData());
    // The good argument stands first, at index 0, so the reason speaks of argument 1, and one bad
    // value must hold back the good one as well.
    deliver(typeOf("probe"), {CorvaneEventArg(QStringLiteral("good"), 1), CorvaneEventArg(QStringLiteral("bad"), value)});
    QCOMPARE(bridge->sentCount(), sent);
    QCOMPARE(bridge->refusedCount(), refusedBefore + 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].value<EventBridge::Direction>(), EventBridge::Outgoing);
    QCOMPARE(spy[0][1].toString(), QStringLiteral("probe"));
    QCOMPARE(spy[0][2].toString(), QStringLiteral("argument 1 (\"bad\"): ") + reason);
    // Nothing of it crossed: what comes back is the next event.
    const Arguments back = echoed({CorvaneEventArg(QStringLiteral("next"), 2)});
    // Had any of the refused event gone out, its echo would have come first, with "good" as the
    // name.
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0].getName(), QStringLiteral("next"));
}

// A name that D-Bus cannot carry as it is: not carried at all.
void tst_DBusBridge::namesThatCannotCross()
{
    const QString name = QStringLiteral("door") + QChar(0) + QStringLiteral("bell");
    const int type = CorvaneEvent::createDynamicEvent(name);
    QTest::ignoreMessage(QtWarningMsg, refused("event type [0-9]+ cannot be carried: its name: text with a NUL character cannot cross$"));
    // Made from a type, not from a name, so the bridge has to look the name up and finds the NUL
    // in it.
    EventBridge nameless(connection, {QEvent::Type(type)});
    QVERIFY(nameless.types().isEmpty());
    // A type that is not carried is not listened for either.
    QVERIFY(EventHelper::GetInstance()->GetListeners(QEvent::Type(type)).isEmpty());

    // Nor an argument's name.
    QSignalSpy spy(bridge.get(), &EventBridge::eventRefused);
    // The .* stands for the argument's quoted name, the part that has the NUL in it.
    QTest::ignoreMessage(QtWarningMsg, refused("outgoing event \"probe\" refused: argument 0 .*: text with a NUL character cannot cross$"));
    deliver(typeOf("probe"), {CorvaneEventArg(name, 1)});
    QCOMPARE(spy.size(), 1);
}

void tst_DBusBridge::badMessages_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("warning");
    const QString signal = QStringLiteral("org.corvaneevent.Bridge1.Event");
    const auto dbusSend = [&](const QStringList &values) {
        return QStringList{QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--type=signal"),
                           QStringLiteral("/x"), signal} + values;
    };
    const auto gdbus = [&](const QString &name, const QString &arguments) {
        return QStringList{QStringLiteral("gdbus"), QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"), QStringLiteral("/x"), QStringLiteral("--signal"), signal, name, arguments};
    };
    const QString probe = QStringLiteral("'probeEcho'");
    QTest::newRow("no arguments") << dbusSend({}) << QStringLiteral("incoming event \"\" refused: the signature \"\", not \"sa(sv)\"");
    QTest::newRow("wrong signature") << dbusSend({QStringLiteral("string:probeEcho"), QStringLiteral("int32:3")})
                                     << QStringLiteral("incoming event \"probeEcho\" refused: the signature \"si\", not \"sa(sv)\"");
    const QStringList items = copies(20000);
    QTest::newRow("large string array") << dbusSend({QStringLiteral("string:probeEcho"), QStringLiteral("array:string:") + items.join(QLatin1Char(','))})
                                        << QStringLiteral("incoming event \"probeEcho\" refused: the signature \"sas\", not \"sa(sv)\"");
    QTest::newRow("no name") << gdbus(QStringLiteral("''"), QStringLiteral("@a(sv) []"))
                             << QStringLiteral("incoming event \"\" refused: no event name");
    QString deep = QStringLiteral("<1>");
    for (int i = 0; i < 20; ++i) {
        deep = QStringLiteral("<[%1]>").arg(deep);
    }
    QTest::newRow("deep nesting") << gdbus(probe, QStringLiteral("[('deep', %1)]").arg(deep))
                                  << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"deep\"): lists or maps nested deeper than 16");
    QTest::newRow("map with int keys") << gdbus(probe, QStringLiteral("[('ok', <1>), ('m', <{1: <2>}>)]"))
                                       << QStringLiteral("incoming event \"probeEcho\" refused: argument 1 (\"m\"): a value of the D-Bus type \"a{iv}\"");
    QTest::newRow("int array") << gdbus(probe, QStringLiteral("[('a', <[1, 2, 3]>)]"))
                               << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"a\"): a value of the D-Bus type \"ai\"");
    QTest::newRow("object path") << gdbus(probe, QStringLiteral("[('o', <objectpath '/a'>)]"))
                                 << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"o\"): a value of the D-Bus type \"QDBusObjectPath\"");
    QTest::newRow("variant in a variant") << gdbus(probe, QStringLiteral("[('v', <<1>>)]"))
                                          << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"v\"): a value of the D-Bus type \"QDBusVariant\"");
    QTest::newRow("unknown type") << gdbus(probe, QStringLiteral("[('t', <('QUrl', <'x'>)>)]"))
                                  << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a value of the unknown type \"QUrl\"");
    QTest::newRow("QDate of another form") << gdbus(probe, QStringLiteral("[('t', <('QDate', <'x'>)>)]"))
                                           << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a QDate not in the form QtDBus writes it");
    // Structs of the wrong shape, which QtDBus would not read as the type.
    QTest::newRow("QDate of two ints") << gdbus(probe, QStringLiteral("[('t', <('QDate', <(1, 2)>)>)]"))
                                       << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a QDate not in the form QtDBus writes it");
    QTest::newRow("QPoint of one int") << gdbus(probe, QStringLiteral("[('t', <('QPoint', <(7,)>)>)]"))
                                       << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a QPoint not in the form QtDBus writes it");
    QTest::newRow("QRectF of ints") << gdbus(probe, QStringLiteral("[('t', <('QRectF', <(1, 2, 3, 4)>)>)]"))
                                    << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a QRectF not in the form QtDBus writes it");
    // A QVariantMap would keep one of them.
    QTest::newRow("repeated map key") << gdbus(probe, QStringLiteral("[('m', <{'k': <1>, 'k': <2>}>)]"))
                                      << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"m\"): a map with the key \"k\" more than once");
    QTest::newRow("repeated key deeper") << gdbus(probe, QStringLiteral("[('l', <[<{'a': <1>, 'b': <2>, 'a': <'x'>}>]>)]"))
                                         << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"l\"): a map with the key \"a\" more than once");
}

// Refused as a whole, said so, and the bridge goes on.
void tst_DBusBridge::badMessages()
{
    QFETCH(QStringList, command);
    QFETCH(QString, warning);
    if (QStandardPaths::findExecutable(command[0]).isEmpty()) {
        QTest::qSkip("dbus-send or gdbus is not installed (Debian: dbus-bin, libglib2.0-bin)", __FILE__, __LINE__);
        return;
    }
    const quint64 refusedBefore = bridge->refusedCount();
    recorder->events.clear();
    // The warning is escaped because signatures have brackets in them. What follows is the
    // sender's unique name, and those begin with a colon; the rest of it is not known here.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String("^EventBridge: ") + QRegularExpression::escape(warning) + QLatin1String(", from :")));
    // As the session bus: with an address of their own, neither joins the
    // bus, and the daemon passes on nothing of theirs.
    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    sender.setProcessEnvironment(environment);
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(command[0], command.mid(1));
    QVERIFY(sender.waitForFinished(longWait));
    // Shows that the tool accepted its arguments. A mistake in them would otherwise look like a
    // message that the bridge had lost.
    QCOMPARE(sender.exitCode(), 0);
    // Unlike an outgoing refusal, this one comes through the event loop, so it has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 1, longWait);
    QVERIFY(recorder->events.isEmpty());
    QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("after"), 1)}).size(), 1);
}

void tst_DBusBridge::hugeArray_data()
{
    QTest::addColumn<int>("strings");
    QTest::addColumn<bool>("delivered");
    // The list is a value, and each string in it.
    QTest::newRow("exactly as many values as an event may hold") << (1 << 20) - 1 << true;
    QTest::newRow("one value more") << (1 << 20) << false;
}

// An argument of as many values as an event may hold, or one more, sent as
// no bridge would.
void tst_DBusBridge::hugeArray()
{
    QFETCH(int, strings);
    QFETCH(bool, delivered);
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/x"), EventBridge::interfaceName(), QStringLiteral("Event"));
    message << QStringLiteral("probeEcho") << QVariant::fromValue(QList<RawArgument>{{QStringLiteral("big"), QDBusVariant(copies(strings))}});
    QDBusConnection raw = QDBusConnection::connectToBus(address, QStringLiteral("raw"));
    const quint64 refusedBefore = bridge->refusedCount();
    recorder->events.clear();
    if (!delivered) {
        QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"probeEcho\" refused: argument 0 \\(\"big\"\\): more than 1048576 values, from :"));
    }
    QVERIFY(raw.send(message));
    if (delivered) {
        QTRY_COMPARE_WITH_TIMEOUT(recorder->events.size(), 1, longWait);
        QCOMPARE(recorder->events[0].at(0).getData().toStringList().size(), strings);
        recorder->events.clear();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 1, longWait);
    }
    QCOMPARE(bridge->refusedCount(), refusedBefore + (delivered ? 0 : 1));
    QDBusConnection::disconnectFromBus(QStringLiteral("raw"));
}

// As many values as an event may hold go out and come back.
void tst_DBusBridge::limitExactly()
{
    const quint64 sent = bridge->sentCount();
    // "good" and the list are a value each.
    const Arguments back = echoed({CorvaneEventArg(QStringLiteral("good"), 1), CorvaneEventArg(QStringLiteral("list"), copies((1 << 20) - 2))});
    QCOMPARE(bridge->sentCount(), sent + 1);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[1].getData().toStringList().size(), (1 << 20) - 2);
}

// One message past what libdbus holds for a connection by default (63 MiB):
// it arrives, and so does the next.
void tst_DBusBridge::largeMessage()
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/x"), EventBridge::interfaceName(), QStringLiteral("Event"));
    const QByteArray big(63 << 20, 'x');
    message << QStringLiteral("probeEcho") << QVariant::fromValue(QList<RawArgument>{{QStringLiteral("big"), QDBusVariant(big)}});
    QDBusConnection raw = QDBusConnection::connectToBus(address, QStringLiteral("large"));
    recorder->events.clear();
    QVERIFY(raw.send(message));
    QTRY_COMPARE_WITH_TIMEOUT(recorder->events.size(), 1, longWait);
    QCOMPARE(recorder->events.takeFirst().at(0).getData().toByteArray().size(), big.size());
    QDBusConnection::disconnectFromBus(QStringLiteral("large"));
    // The connection reads on.
    QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("after"), 1)}).size(), 1);
}

// Each refusal counts, but one sender gets only so many warnings, and the
// rest are said as a number.
void tst_DBusBridge::floodOfRefusals()
{
    QDBusConnection raw = QDBusConnection::connectToBus(address, QStringLiteral("flooder"));
    const QString sender = raw.baseService();
    const quint64 refusedBefore = bridge->refusedCount();
    QSignalSpy spy(bridge.get(), &EventBridge::eventRefused);
    {
        WarningCounter warnings;
        for (int i = 0; i < 30; ++i) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/x"), EventBridge::interfaceName(), QStringLiteral("Event"));
            message << QStringLiteral("probeEcho") << i;
            QVERIFY(raw.send(message));
        }
        QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 30, longWait);
        QCOMPARE(spy.size(), 30);
        QCOMPARE(WarningCounter::counted.size(), 10);
        // The bridge goes, and says what it left out.
        bridge.reset(new EventBridge(connection, carriedHere()));
        QCOMPARE(WarningCounter::counted.size(), 11);
        QCOMPARE(WarningCounter::counted.last(), QStringLiteral("EventBridge: 20 more refusals from %1 were not logged").arg(sender));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("flooder"));
    QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("after"), 1)}).size(), 1);
}

// What a bridge sends is not delivered here, and what it delivers is not
// sent back, by it or by another bridge of this process on the same bus.
void tst_DBusBridge::noEchoes()
{
    QDBusConnection second = QDBusConnection::connectToBus(address, QStringLiteral("second"));
    EventBridge other(second, {typeOf("ping")});
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping"), QStringLiteral("--count"), QStringLiteral("ping:1")});
    QVERIFY(peer.says("ready"));
    recorder->counted = 0;
    const quint64 sent = bridge->sentCount();

    // Sent here: both bridges carry ping, and the older sends it, once for
    // the process; it does not come back here.
    deliver(typeOf("ping"), {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), 0)});
    QCOMPARE(recorder->counted, 1);
    QVERIFY(peer.says("received 1 in order"));
    QCOMPARE(bridge->sentCount(), sent + 1);
    QCOMPARE(other.sentCount(), quint64(0));

    // Sent there: delivered here once, by the older bridge, and sent on by
    // neither.
    peer.command("send ping 1 there");
    QVERIFY(peer.says("sent 1"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 2, longWait);
    // A round through the echo peer: whatever the bridges did with the
    // ping, they did before this comes back.
    QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("sync"), 1)}).size(), 1);
    QCOMPARE(recorder->counted, 2);
    QCOMPARE(other.deliveredCount(), quint64(0));
    QCOMPARE(bridge->sentCount(), sent + 2); // the ping, then the probe
    QCOMPARE(other.sentCount(), quint64(0));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// A bridge that only sends delivers nothing, and does not stand in the way
// of one that receives.
void tst_DBusBridge::sendOnly()
{
    QDBusConnection fourth = QDBusConnection::connectToBus(address, QStringLiteral("fourth"));
    bridge.reset(); // the send-only bridge is the oldest on the bus now
    {
        EventBridge sender(fourth, {typeOf("ping"), typeOf("pong")}, EventBridge::SendOnly);
        bridge.reset(new EventBridge(connection, carriedHere()));
        Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping"), QStringLiteral("--count"), QStringLiteral("pong:1")});
        QVERIFY(peer.says("ready"));
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send ping 1 there");
        QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
        QCOMPARE(sender.deliveredCount(), quint64(0));
        QCOMPARE(bridge->deliveredCount(), quint64(1));
        QCOMPARE(sender.sentCount(), quint64(0)); // what a bridge delivered
        // It sends as any bridge does.
        deliver(typeOf("pong"), {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), 0)});
        QCOMPARE(sender.sentCount(), quint64(1));
        QVERIFY(peer.says("received 1 in order"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fourth"));
}

// Two bridges of one process that carry a type, on two connections to one
// bus, made and given events before either knows its bus: each event goes
// out once, in order.
void tst_DBusBridge::onceBeforeTheBusIsKnown()
{
    Peer peer(address, {QStringLiteral("--count"), QStringLiteral("pong:100")});
    QVERIFY(peer.says("ready"));
    QDBusConnection a = QDBusConnection::connectToBus(address, QStringLiteral("early-a"));
    QDBusConnection b = QDBusConnection::connectToBus(address, QStringLiteral("early-b"));
    {
        EventBridge first(a, {typeOf("pong")}, EventBridge::SendOnly);
        EventBridge second(b, {typeOf("pong")}, EventBridge::SendOnly);
        for (int seq = 0; seq < 100; ++seq) {
            deliver(typeOf("pong"), {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), seq)});
        }
        QVERIFY(peer.says("received 100 in order"));
        // Whatever the younger held, it has let go of by the echo's return.
        QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("sync"), 1)}).size(), 1);
        QCOMPARE(first.sentCount(), quint64(100));
        QCOMPARE(second.sentCount(), quint64(0));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("early-a"));
    QDBusConnection::disconnectFromBus(QStringLiteral("early-b"));
}

// Two bridges of one process on one bus, carrying other types: each type
// is delivered, once, by the bridge that carries it, and neither refuses
// the other's.
void tst_DBusBridge::eachBridgeDeliversItsTypes()
{
    QDBusConnection second = QDBusConnection::connectToBus(address, QStringLiteral("second-types"));
    {
        EventBridge younger(second, {typeOf("pong")});
        Recorder pongs({typeOf("pong")});
        Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping,pong")});
        QVERIFY(peer.says("ready"));
        const quint64 refusedBefore = bridge->refusedCount();
        const quint64 deliveredBefore = bridge->deliveredCount();
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send pong 1 there");
        peer.command("send ping 1 there");
        QTRY_COMPARE_WITH_TIMEOUT(pongs.counted, 1, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
        // A round through the echo peer: nothing more comes.
        QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("sync"), 1)}).size(), 1);
        QCOMPARE(pongs.counted, 1);
        QCOMPARE(younger.deliveredCount(), quint64(1));
        QCOMPARE(younger.refusedCount(), quint64(0));
        QCOMPARE(bridge->deliveredCount(), deliveredBefore + 2); // the ping and the echo
        QCOMPARE(bridge->refusedCount(), refusedBefore);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("second-types"));
}

// A process's other types cannot be driven from the bus: the bridge
// delivers only what it carries, from a bridge's process or from anyone.
void tst_DBusBridge::onlyCarriedTypesDelivered()
{
    Recorder shutdown({CorvaneEvent::shutdownFunctionRequest});
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("shutdownFunctionRequest,ping")});
    QVERIFY(peer.says("ready"));
    QSignalSpy spy(bridge.get(), &EventBridge::eventRefused);
    const quint64 refusedBefore = bridge->refusedCount();
    recorder->counted = 0;
    recorder->next.clear();
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"shutdownFunctionRequest\" refused: not a type this bridge carries, from :"));
    peer.command("send shutdownFunctionRequest 1 there");
    peer.command("send ping 1 there");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
    QCOMPARE(shutdown.counted, 0);
    QCOMPARE(bridge->refusedCount(), refusedBefore + 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].value<EventBridge::Direction>(), EventBridge::Incoming);
    QCOMPARE(spy[0][1].toString(), QStringLiteral("shutdownFunctionRequest"));
    QCOMPARE(spy[0][2].toString(), QStringLiteral("not a type this bridge carries"));

    // As any program on the bus can send it. gdbus may leave the bus before
    // its user is known, which is refused too.
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) {
        return;
    }
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"shutdownFunctionRequest\" refused: (not a type this bridge carries|its sender's user cannot be known: .*), from :"));
    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    sender.setProcessEnvironment(environment);
    sender.start(QStringLiteral("gdbus"), {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"), QStringLiteral("/x"),
                                           QStringLiteral("--signal"), QStringLiteral("org.corvaneevent.Bridge1.Event"),
                                           QStringLiteral("'shutdownFunctionRequest'"), QStringLiteral("@a(sv) []")});
    QVERIFY(sender.waitForFinished(longWait));
    QCOMPARE(sender.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 2, longWait);
    QCOMPARE(shutdown.counted + shutdown.events.size(), 0);
}

// Names other than the carried types are delivered only with
// ReceiveAllNames, and new ones entered only with MintReceivedNames too,
// and only so many.
void tst_DBusBridge::receivingNames()
{
    QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("fresh0")), 0);
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("fresh0,ping,shutdownFunctionRequest")});
    QVERIFY(peer.says("ready"));
    Recorder shutdown({CorvaneEvent::shutdownFunctionRequest});
    const auto round = [&](EventBridge::Options options) {
        bridge.reset(new EventBridge(connection, carriedHere(), options));
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send fresh0 1 there");
        peer.command("send shutdownFunctionRequest 1 there");
        peer.command("send ping 1 there");
        // The ping came after them: the bridge has taken them by now.
        return QTest::qWaitFor([&] { return recorder->counted == 1; }, longWait);
    };

    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"fresh0\" refused: not a type this bridge carries, from :"));
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"shutdownFunctionRequest\" refused: not a type this bridge carries, from :"));
    QVERIFY(round(EventBridge::MintReceivedNames)); // alone it enters nothing
    QCOMPARE(bridge->refusedCount(), quint64(2));
    QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("fresh0")), 0);
    QCOMPARE(shutdown.counted + shutdown.events.size(), 0);

    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"fresh0\" refused: a name not known here, from :"));
    QVERIFY(round(EventBridge::ReceiveAllNames));
    QCOMPARE(bridge->refusedCount(), quint64(1));
    QCOMPARE(shutdown.counted, 1);
    QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("fresh0")), 0);

    // Entered, up to the bridge's limit: the process can still name its own.
    QVERIFY(round(EventBridge::ReceiveAllNames | EventBridge::MintReceivedNames));
    QCOMPARE(bridge->mintLimit(), 32);
    QCOMPARE(bridge->mintedCount(), 1);
    QVERIFY(CorvaneEvent::getEventId(QStringLiteral("fresh0")) != 0);
    QCOMPARE(bridge->deliveredCount(), quint64(3));
    bridge->setMintLimit(3);
    const quint64 refusedBefore = bridge->refusedCount();
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"spray[0-9]\" refused: a name not known here, and this bridge has entered its 3 new names, from :"));
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"spray[0-9]\" refused: a name not known here, and this bridge has entered its 3 new names, from :"));
    peer.command("spray spray 4");
    QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 2, longWait);
    QCOMPARE(bridge->mintedCount(), 3);
    QVERIFY(CorvaneEvent::createDynamicEvent(QStringLiteral("localNewType")) != 0);

    bridge.reset(new EventBridge(connection, carriedHere()));
}

// A sender's user is asked for once, and one not allowed is refused.
void tst_DBusBridge::sendersOfOtherUsers()
{
    QList<uint> own{uint(getuid())};
    if (getuid() != 0) {
        own.append(0);
    }
    QCOMPARE(bridge->allowedUsers(), own);
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping")});
    QVERIFY(peer.says("ready"));
    const uint other = getuid() + 4242;
    bridge->setAllowedUsers({other});
    QCOMPARE(bridge->allowedUsers(), QList<uint>{other});
    const quint64 refusedBefore = bridge->refusedCount();
    recorder->counted = 0;
    recorder->next.clear();
    QTest::ignoreMessage(QtWarningMsg, refused(qPrintable(QStringLiteral("incoming event \"ping\" refused: its sender's user %1 is not allowed, from :").arg(getuid()))));
    QTest::ignoreMessage(QtWarningMsg, refused(qPrintable(QStringLiteral("incoming event \"ping\" refused: its sender's user %1 is not allowed, from :").arg(getuid()))));
    peer.command("send ping 2 there");
    QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 2, longWait);
    QCOMPARE(recorder->counted, 0);
    bridge->setAllowedUsers(own);
    peer.command("send ping 1 there");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
}

// A peer that runs as another user, on a bus that lets every user in: its
// events are refused until its user is allowed.
void tst_DBusBridge::senderOfAnotherUser()
{
    const passwd *nobody = getpwnam("nobody");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (getuid() != 0 || !nobody || setpriv.isEmpty()) {
        QTest::qSkip("runs as root only, with the user nobody and setpriv (Debian: util-linux)", __FILE__, __LINE__);
        return;
    }
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    QProcess open;
    const QString openAddress = startDaemon(open, dir,
                                            "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>");
    QVERIFY(!openAddress.isEmpty());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(openAddress, QStringLiteral("open"));
        QVERIFY(bus.isConnected());
        EventBridge receiver(bus, {typeOf("ping")});
        Peer peer(openAddress, {QStringLiteral("--carry"), QStringLiteral("ping")},
                  {setpriv, QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                   QStringLiteral("--clear-groups")});
        if (!peer.says("ready")) {
            QTest::qSkip("the peer cannot run as nobody here (its build folder is not readable to nobody?)", __FILE__, __LINE__);
            return;
        }
        recorder->counted = 0;
        recorder->next.clear();
        QTest::ignoreMessage(QtWarningMsg, refused(qPrintable(QStringLiteral("incoming event \"ping\" refused: its sender's user %1 is not allowed, from :").arg(nobody->pw_uid))));
        peer.command("send ping 1 there");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.refusedCount(), quint64(1), longWait);
        QCOMPARE(recorder->counted, 0);
        receiver.setAllowedUsers(receiver.allowedUsers() << nobody->pw_uid);
        peer.command("send ping 1 there");
        QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("open"));
    open.terminate();
    QVERIFY(open.waitForFinished(longWait));
}

namespace
{
// Deletes another listener when an event reaches it.
class Killer : public QObject
{
public:
    QObject *victim = nullptr;
    int got = 0;

protected:
    void customEvent(QEvent *) override
    {
        ++got;
        delete victim;
        victim = nullptr;
    }
};
} // namespace

// A listener that an earlier one's handler destroys is not reached (ASan
// and valgrind would see it).
void tst_DBusBridge::listenerDestroyedDuringDelivery()
{
    Killer killer;
    EventHelper::GetInstance()->RegisterListener(&killer, typeOf("ping"));
    killer.victim = new Recorder({typeOf("ping")});
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping")});
    QVERIFY(peer.says("ready"));
    recorder->counted = 0;
    recorder->next.clear();
    peer.command("send ping 1 there");
    QTRY_COMPARE_WITH_TIMEOUT(killer.got, 1, longWait);
    QVERIFY(!killer.victim);
    QCOMPARE(recorder->counted, 1);
    EventHelper::GetInstance()->UnregisterListener(&killer, typeOf("ping"));
}

namespace
{
// Says in which thread events reach it.
class ThreadProbe : public QObject
{
public:
    QAtomicPointer<QThread> reachedIn;

protected:
    void customEvent(QEvent *) override { reachedIn.storeRelease(QThread::currentThread()); }
};
} // namespace

// A bridge moved to another thread delivers there.
void tst_DBusBridge::followsItsThread()
{
    bridge.reset();
    QThread thread;
    thread.start();
    ThreadProbe probe;
    EventHelper::GetInstance()->RegisterListener(&probe, typeOf("ping"));
    EventHelper::GetInstance()->UnregisterListener(recorder.get(), typeOf("ping"));
    probe.moveToThread(&thread);
    auto *moved = new EventBridge(connection, carriedHere());
    moved->moveToThread(&thread);
    {
        Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping")});
        QVERIFY(peer.says("ready"));
        peer.command("send ping 1 there");
        QTRY_VERIFY_WITH_TIMEOUT(probe.reachedIn.loadAcquire(), longWait);
        QCOMPARE(probe.reachedIn.loadAcquire(), &thread);
    }
    QMetaObject::invokeMethod(moved, [moved] { delete moved; }, Qt::BlockingQueuedConnection);
    thread.quit();
    QVERIFY(thread.wait());
    EventHelper::GetInstance()->UnregisterListener(&probe, typeOf("ping"));
    EventHelper::GetInstance()->RegisterListener(recorder.get(), typeOf("ping"));
    bridge.reset(new EventBridge(connection, carriedHere()));
}

// The interface's description says what the bridge sends.
void tst_DBusBridge::interfaceDescription()
{
    QFile file(QStringLiteral(INTERFACE_XML));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString interfaceName;
    QString member;
    QString signature;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("interface")) {
            interfaceName = xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.name() == QLatin1String("signal")) {
            member = xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.name() == QLatin1String("arg") && !member.isEmpty()) {
            signature += xml.attributes().value(QLatin1String("type")).toString();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(interfaceName, EventBridge::interfaceName());

    QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    QVERIFY(watcher.connect(QString(), QString(), interfaceName, member, this, SLOT(take(QDBusMessage))));
    taken.clear();
    QCOMPARE(echoed({CorvaneEventArg(QStringLiteral("a"), 1)}).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 2, longWait); // the probe and its echo
    for (const QDBusMessage &message : std::as_const(taken)) {
        QCOMPARE(message.path(), EventBridge::objectPath());
        QCOMPARE(message.signature(), signature);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
}

// With the name table full, a name it holds is still carried, and one new
// to it is refused.
void tst_DBusBridge::fullNameTable()
{
    for (int i = 0; CorvaneEvent::createDynamicEvent(QStringLiteral("filler%1").arg(i)) != 0; ++i) {
    }
    EventBridge full(connection, QStringList{QStringLiteral("alarmEvent"), QStringLiteral("probe"), QStringLiteral("neverSeen")});
    QCOMPARE(full.types(), (QList<QEvent::Type>{CorvaneEvent::alarmEvent, typeOf("probe")}));
}

// Two senders of 5,000 events each: all arrive, each sender's in order,
// here and in a third process.
void tst_DBusBridge::tenThousandFromTwoSenders()
{
    Peer a(address, {QStringLiteral("--carry"), QStringLiteral("flood")});
    Peer b(address, {QStringLiteral("--carry"), QStringLiteral("flood")});
    // Carries nothing and still receives, so the count covers both senders as seen by a process
    // that takes no part.
    Peer watcher(address, {QStringLiteral("--count"), QStringLiteral("flood:10000")});
    QVERIFY(a.says("ready"));
    QVERIFY(b.says("ready"));
    QVERIFY(watcher.says("ready"));
    // "flood" comes to the shared recorder, so what earlier tests left in it has to be cleared,
    // the order flag included.
    recorder->counted = 0;
    recorder->next.clear();
    recorder->inOrder = true;
    a.command("send flood 5000 a");
    b.command("send flood 5000 b");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 10000, longWait);
    QVERIFY(recorder->inOrder);
    // The last seq is 4999, and the entry holds the one after it. The two senders may interleave
    // in any way, as each is followed by itself.
    QCOMPARE(recorder->next.value(QStringLiteral("a")), 5000);
    QCOMPARE(recorder->next.value(QStringLiteral("b")), 5000);
    QVERIFY(watcher.says("received 10000 in order"));
}

// A receiver killed half-way: the sender and the other receiver go on.
void tst_DBusBridge::receiverKilled()
{
    Peer doomed(address, {QStringLiteral("--count"), QStringLiteral("flood2:2000")});
    Peer survivor(address, {QStringLiteral("--count"), QStringLiteral("flood2:2000")});
    QVERIFY(doomed.says("ready"));
    QVERIFY(survivor.says("ready"));
    const QEvent::Type flood2 = typeOf("flood2");
    const quint64 refusedBefore = bridge->refusedCount();
    for (int seq = 0; seq < 2000; ++seq) {
        // By then seq 0 to 999 have been sent. Waiting for the process to end makes sure that the
        // other 1000 are sent with the receiver gone.
        if (seq == 1000) {
            doomed.process.kill();
            QVERIFY(doomed.process.waitForFinished(longWait));
        }
        deliver(flood2, {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), seq)});
    }
    QVERIFY(survivor.says("received 2000 in order"));
    QVERIFY(bridge->isConnected());
    // A receiver that dies is no reason for the bridge to refuse an event.
    QCOMPARE(bridge->refusedCount(), refusedBefore);
}

// Events posted to a bridge and messages on their way to one, when it goes.
void tst_DBusBridge::destroyedWithEventsQueued()
{
    QDBusConnection third = QDBusConnection::connectToBus(address, QStringLiteral("third"));
    Peer sender(address, {QStringLiteral("--carry"), QStringLiteral("flood")});
    QVERIFY(sender.says("ready"));
    {
        auto *doomed = new EventBridge(third, {typeOf("flood")});
        for (int i = 0; i < 1000; ++i) {
            QCoreApplication::postEvent(doomed, new CorvaneEvent(typeOf("flood"), {CorvaneEventArg(QStringLiteral("i"), i)}));
        }
        sender.command("send flood 1000 there");
        QVERIFY(sender.says("sent 1000"));
        delete doomed;
    }
    // The recorder and the test's own bridge.
    const QVector<QObject *> left = EventHelper::GetInstance()->GetListeners(typeOf("flood"));
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(recorder.get()) && left.contains(bridge.get()));
    recorder->counted = 0;
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1000, longWait);
    QDBusConnection::disconnectFromBus(QStringLiteral("third"));
}

// No bus between them: a connection to a peer, which has no names.
void tst_DBusBridge::connectionToAPeer()
{
    QDBusServer server(QStringLiteral("unix:tmpdir=") + QDir::tempPath());
    QVERIFY(server.isConnected());
    std::unique_ptr<EventBridge> receiving;
    connect(&server, &QDBusServer::newConnection, this, [&](const QDBusConnection &peer) {
        receiving.reset(new EventBridge(peer, {typeOf("pong")}));
    });
    QDBusConnection client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("peer"));
    QTRY_VERIFY_WITH_TIMEOUT(receiving, longWait);
    EventBridge sending(client, {typeOf("pong")}, EventBridge::SendOnly);
    QVERIFY(sending.isConnected());
    deliver(typeOf("pong"), {CorvaneEventArg(QStringLiteral("over"), QStringLiteral("the peer"))});
    QCOMPARE(sending.sentCount(), quint64(1));
    QTRY_COMPARE_WITH_TIMEOUT(receiving->deliveredCount(), quint64(1), longWait);
    receiving.reset();
    QDBusConnection::disconnectFromPeer(QStringLiteral("peer"));
}

void tst_DBusBridge::systemBusPolicy_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("allowed");
    const group *own = getgrgid(getgid());
    const group *other = getgrnam("nogroup");
    QVERIFY(own);
    QTest::newRow("this process's group") << QString::fromLocal8Bit(own->gr_name) << true;
    // Where the group is missing or is this process's own, there is no row for the forbidden case.
    if (other && other->gr_gid != getgid()) {
        QTest::newRow("another group") << QString::fromLocal8Bit(other->gr_name) << false;
    }
}

// The example policy, on a daemon of its own, for the group of this
// process or another: the bridges' events get through, or nothing does.
void tst_DBusBridge::systemBusPolicy()
{
    QFETCH(QString, group);
    QFETCH(bool, allowed);
    QFile example(QStringLiteral(POLICY_EXAMPLE));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    QFile policy(dir.filePath(QStringLiteral("policy.conf")));
    QVERIFY(policy.open(QIODevice::WriteOnly));
    policy.write(example.readAll()
                     .replace("group=\"panel\"", "group=\"" + group.toUtf8() + '"')
                     .replace("group=\"corvane-gateway\"", "group=\"" + group.toUtf8() + '"'));
    policy.close();
    // A session-like bus that lets everyone do everything, but for what
    // the example forbids.
    QProcess restricted;
    const QString restrictedAddress = startDaemon(restricted, dir,
                                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                                  "<allow own=\"*\"/></policy><include>" + policy.fileName().toUtf8() + "</include>");
    QVERIFY(!restrictedAddress.isEmpty());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(restrictedAddress, QStringLiteral("policy"));
        QVERIFY(bus.isConnected());
        EventBridge receiver(bus, {typeOf("ping")});
        // Only the gateway's group may own the gateway's name.
        if (!allowed) {
            QTest::ignoreMessage(QtWarningMsg, refused("the bus did not give the gateway name \"org.corvaneevent.Gateway\", so nothing is forwarded"));
        }
        EventBridge gateway(bus, {typeOf("pong")}, EventBridge::Forward);
        Peer peer(restrictedAddress, {QStringLiteral("--carry"), QStringLiteral("ping")});
        QVERIFY(peer.says("ready"));
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send ping 1 there");
        QVERIFY(peer.says("sent 1"));
        if (allowed) {
            QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
            QTRY_VERIFY(gateway.isForwarding());
        } else {
            // Nothing comes, which only waiting can show.
            QTest::qWait(1000);
            QCOMPARE(recorder->counted, 0);
            QCOMPARE(receiver.deliveredCount(), quint64(0));
            QVERIFY(!gateway.isForwarding());
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("policy"));
    restricted.terminate();
    QVERIFY(restricted.waitForFinished(longWait));
}

// The daemon stops: every bridge says it is disconnected, and nothing more
// is sent.
void tst_DBusBridge::daemonStopped()
{
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping")});
    QVERIFY(peer.says("ready"));
    QSignalSpy spy(bridge.get(), &EventBridge::connectedChanged);
    // Set before the daemon is killed, since the warning can come as soon as the event loop runs.
    QTest::ignoreMessage(QtWarningMsg, refused("the connection \"test\" closed; nothing more is sent or received$"));
    daemon.kill();
    QVERIFY(daemon.waitForFinished(longWait));
    // Exactly one signal: the closing is reported once.
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, longWait);
    QCOMPARE(spy[0][0].toBool(), false);
    QVERIFY(!bridge->isConnected());
    QVERIFY(peer.says("disconnected"));
    // waitForFinished returns false for a process that has already ended, so the state is looked
    // at first.
    QVERIFY(peer.process.state() == QProcess::NotRunning || peer.process.waitForFinished(longWait));
    // The peer left by its own quit(), on its bridge's signal, and not by a crash or a kill.
    QCOMPARE(peer.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.process.exitCode(), 0);

    const quint64 refusedBefore = bridge->refusedCount();
    QTest::ignoreMessage(QtWarningMsg, refused("outgoing event \"ping\" refused: the bus connection is closed$"));
    // The bridge is still registered for "ping" after the connection closed, so the event reaches
    // it and is counted as refused.
    deliver(typeOf("ping"));
    QCOMPARE(bridge->refusedCount(), refusedBefore + 1);

    // A bridge made on the closed connection says so from the start.
    QTest::ignoreMessage(QtWarningMsg, refused("the connection \"test\" is not open; nothing will be sent or received$"));
    EventBridge late(connection, {typeOf("ping")});
    QVERIFY(!late.isConnected());
}

// Runs the tests under a QCoreApplication, which gives them the event loop that the bridges need,
// without a display.
QTEST_GUILESS_MAIN(tst_DBusBridge)
#include "tst_dbusbridge.moc"
