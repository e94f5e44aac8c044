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
#include <QTimeZone>
#include <QUrl>

#include <memory>

#include <grp.h>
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

// Enters the name if this process does not have it yet, so it is no way to ask whether a name is
// known. unknownNamesMintedOnlyWhereAsked uses getEventId for that, which gives 0 for an unknown
// name and leaves it unknown.
QEvent::Type typeOf(const char *name)
{
    return QEvent::Type(CorvaneEvent::createDynamicEvent(QString::fromLatin1(name)));
}

// Sends an event of @p type to every listener registered for it, as the
// runtime's modules do.
void deliver(QEvent::Type type, const Arguments &arguments = {})
{
    // One event on the stack serves the whole loop, since sendEvent returns only after the
    // listener has handled it. So a bridge's sentCount and refusedCount can be compared right
    // after deliver returns, without waiting.
    CorvaneEvent event(type, arguments);
    // A list of the loop's own: a listener registered or unregistered while the event is handled
    // does not change what is iterated.
    const QVector<QObject *> listeners = EventHelper::GetInstance()->GetListeners(type);
    for (QObject *listener : listeners) {
        QCoreApplication::sendEvent(listener, &event);
    }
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
    Peer(const QString &address, const QStringList &arguments)
    {
        // The peer's error output goes straight to this test's own, while its standard output
        // stays readable for says().
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Does not wait for the process. A test waits for "ready" before it sends anything,
        // because a signal on the bus is not kept for those who subscribe later.
        process.start(QStringLiteral(DBUSPEER), QStringList{address} + arguments);
    }
    ~Peer()
    {
        // A peer that a test has killed, or that left when its bus closed, needs no more than this
        // check. One that does not obey "quit" in time is killed, so that no process outlives its
        // test.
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
        // One deadline for the whole call: lines that do not match use up the time, they do not
        // extend it.
        QDeadlineTimer deadline(longWait);
        while (!deadline.hasExpired()) {
            // Lines already buffered come first. One read can bring several, and waitForReadyRead
            // waits for new data, so it could time out with the wanted line at hand.
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == line) {
                    return true;
                }
            }
            // False on a timeout and also when the process has ended, so a dead peer fails at
            // once. The wait does not run this thread's event loop: what arrives for a bridge here
            // stays queued until a QTRY macro or qWaitFor runs it.
            if (!process.waitForReadyRead(int(deadline.remainingTime()))) {
                break;
            }
        }
        qWarning() << "dbuspeer did not say" << line;
        return false;
    }
    // QProcess buffers the line and writes it when the event loop runs or one of its waitFor
    // functions is called, so each use is followed by a says() or a QTRY macro.
    void command(const QByteArray &line) { process.write(line + '\n'); }
    // Public, because some tests kill the process or look at its exit status.
    QProcess process;
};

// The pattern is a regular expression, so callers escape brackets in it themselves. It is tied to
// the start of the message but to the end only where it has a $ of its own.
const QRegularExpression refused(const char *pattern)
{
    return QRegularExpression(QLatin1String("^EventBridge: ") + QLatin1String(pattern));
}
} // namespace

// The slots run in the order of their declaration and share the daemon, the bridge, the echo peer
// and the recorder. That order matters: sendOnly and unknownNamesMintedOnlyWhereAsked replace the
// bridge for the tests after them, the latter with one that mints names, and daemonStopped ends
// the daemon, so it has to stay last. The recorder's counters carry over as well, so a test sets
// those it compares.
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
    void hugeArray();
    void noEchoes();
    void sendOnly();
    void unknownNamesMintedOnlyWhereAsked();
    void tenThousandFromTwoSenders();
    void receiverKilled();
    void destroyedWithEventsQueued();
    void connectionToAPeer();
    void systemBusPolicy_data();
    void systemBusPolicy();
    void daemonStopped();

private:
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
    // QtDBus can marshal a type of one's own only once it is registered, and the list needs this
    // as well as its element. hugeArray depends on both.
    qDBusRegisterMetaType<RawArgument>();
    qDBusRegisterMetaType<QList<RawArgument>>();
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty()) {
        // QSKIP's form, without its variadic macro, which clang's -Wpedantic
        // refuses on Qt 6 in C++17.
        QTest::qSkip("dbus-daemon is not installed (Debian: dbus-daemon)", __FILE__, __LINE__);
        // The function returns nothing by itself, so this does what the macro would. A skip in
        // initTestCase skips the tests too.
        return;
    }
    // Without forking, the daemon stays the process that QProcess started, so terminate and kill
    // reach it. It prints its address as one line on standard output, which is read below.
    daemon.start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(daemon.waitForReadyRead(longWait));
    address = QString::fromUtf8(daemon.readLine().trimmed());
    connection = QDBusConnection::connectToBus(address, QStringLiteral("test"));
    QVERIFY(connection.isConnected());

    // These are the names the bridge sends. Receiving does not depend on them: "probeEcho" and
    // "flood" are not in the list and still arrive.
    bridge.reset(new EventBridge(connection, QStringList{QStringLiteral("probe"), QStringLiteral("ping"), QStringLiteral("flood2")}));
    QCOMPARE(bridge->types().size(), 3);
    QVERIFY(bridge->isConnected());
    // typeOf enters "probeEcho" and "flood" here. This bridge does not mint names, so it would not
    // deliver them if the process did not know them.
    recorder.reset(new Recorder({typeOf("probeEcho"), typeOf("ping"), typeOf("flood")}));
    // The peer turns a "probe" from the bus into a local "probeEcho", which its own bridge carries
    // back. It has to carry "probeEcho" for that, but not "probe".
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
    // The reason names the type inside the map, not the map.
    QTest::newRow("QUrl in a map") << QVariant(QVariantMap{{QStringLiteral("u"), QUrl()}}) << QStringLiteral("a value of type QUrl cannot cross");
    QTest::newRow("QDateTime with an offset") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 0)).toOffsetFromUtc(3600))
                                              << QStringLiteral("a QDateTime with an offset from UTC or a time zone cannot cross");
    // D-Bus text is UTF-8 without NUL: such text would arrive cut or changed.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString noNul = QStringLiteral("text with a NUL character cannot cross");
    QTest::newRow("QString with a NUL") << QVariant(nul) << noNul;
    QTest::newRow("QStringList with a NUL") << QVariant(QStringList{QStringLiteral("x"), nul}) << noNul;
    QTest::newRow("map key with a NUL") << QVariant(QVariantMap{{nul, 1}}) << noNul;
    // A high surrogate with no low one after it has no UTF-8 form.
    QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)))
                                    << QStringLiteral("text that is not valid UTF-16 cannot cross");
    // Ends up 16 lists deep, which by itself may cross. One more list makes 17, and so does a map
    // around it, as lists and maps count towards the same limit.
    QVariant deep = 1;
    for (int i = 0; i < 16; ++i) {
        deep = QVariantList{deep};
    }
    QTest::newRow("17 lists deep") << QVariant(QVariantList{deep}) << QStringLiteral("lists or maps nested deeper than 16");
    QTest::newRow("16 lists in a map") << QVariant(QVariantMap{{QStringLiteral("k"), deep}}) << QStringLiteral("lists or maps nested deeper than 16");
    // 1 << 20 is 1048576, the very number in the reason. It is refused all the same, so the
    // strings are not the only values that count; the event has the argument "good" too.
    const QStringList many = copies(1 << 20);
    QTest::newRow("too many values") << QVariant(many) << QStringLiteral("more than 1048576 values");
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
    // The values are in dbus-send's own form, such as "string:probeEcho", and follow the signal's
    // name as its arguments.
    const auto dbusSend = [&](const QStringList &values) {
        return QStringList{QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--type=signal"),
                           QStringLiteral("/x"), signal} + values;
    };
    // Takes the arguments as GVariant text, in which variants can be nested freely; dbus-send has
    // no way to write those.
    const auto gdbus = [&](const QString &name, const QString &arguments) {
        return QStringList{QStringLiteral("gdbus"), QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"), QStringLiteral("/x"), QStringLiteral("--signal"), signal, name, arguments};
    };
    const QString probe = QStringLiteral("'probeEcho'");
    QTest::newRow("no arguments") << dbusSend({}) << QStringLiteral("incoming event \"\" refused: the signature \"\", not \"sa(sv)\"");
    QTest::newRow("wrong signature") << dbusSend({QStringLiteral("string:probeEcho"), QStringLiteral("int32:3")})
                                     << QStringLiteral("incoming event \"probeEcho\" refused: the signature \"si\", not \"sa(sv)\"");
    // The signature is what this is refused for, however many strings there are.
    const QStringList items = copies(20000);
    QTest::newRow("large string array") << dbusSend({QStringLiteral("string:probeEcho"), QStringLiteral("array:string:") + items.join(QLatin1Char(','))})
                                        << QStringLiteral("incoming event \"probeEcho\" refused: the signature \"sas\", not \"sa(sv)\"");
    // An empty array has no element to tell its type, so @a(sv) states it. That gets the message
    // past the check of the signature and on to the check of the name.
    QTest::newRow("no name") << gdbus(QStringLiteral("''"), QStringLiteral("@a(sv) []"))
                             << QStringLiteral("incoming event \"\" refused: no event name");
    QString deep = QStringLiteral("<1>");
    // The first pass makes <[<1>]>; twenty passes make twenty arrays, more than the 16 allowed.
    for (int i = 0; i < 20; ++i) {
        deep = QStringLiteral("<[%1]>").arg(deep);
    }
    QTest::newRow("deep nesting") << gdbus(probe, QStringLiteral("[('deep', %1)]").arg(deep))
                                  << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"deep\"): lists or maps nested deeper than 16");
    // The sound argument "ok" comes first, so the refusal must name argument 1 and still drop the
    // whole event.
    QTest::newRow("map with int keys") << gdbus(probe, QStringLiteral("[('ok', <1>), ('m', <{1: <2>}>)]"))
                                       << QStringLiteral("incoming event \"probeEcho\" refused: argument 1 (\"m\"): a value of the D-Bus type \"a{iv}\"");
    QTest::newRow("int array") << gdbus(probe, QStringLiteral("[('a', <[1, 2, 3]>)]"))
                               << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"a\"): a value of the D-Bus type \"ai\"");
    QTest::newRow("object path") << gdbus(probe, QStringLiteral("[('o', <objectpath '/a'>)]"))
                                 << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"o\"): a value of the D-Bus type \"QDBusObjectPath\"");
    QTest::newRow("variant in a variant") << gdbus(probe, QStringLiteral("[('v', <<1>>)]"))
                                          << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"v\"): a value of the D-Bus type \"QDBusVariant\"");
    // A type's name and a variant in a structure is how values such as a QDate cross. This one has
    // the form but names a type that the bridge does not take.
    QTest::newRow("unknown type") << gdbus(probe, QStringLiteral("[('t', <('QUrl', <'x'>)>)]"))
                                  << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a value of the unknown type \"QUrl\"");
    // The name is one the bridge takes, but its content is a string and not a date.
    QTest::newRow("QDate of another form") << gdbus(probe, QStringLiteral("[('t', <('QDate', <'x'>)>)]"))
                                           << QStringLiteral("incoming event \"probeEcho\" refused: argument 0 (\"t\"): a QDate not in the form QtDBus writes it");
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

// An argument of more values than an event may hold, sent as no bridge
// would.
void tst_DBusBridge::hugeArray()
{
    // One string more than the limit, in a single argument. Each "x" takes 8 bytes on the wire
    // with its length, NUL and padding, so the array is about 8 MiB, well within the 64 MiB that
    // D-Bus allows.
    const QStringList many = copies((1 << 20) + 1);
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/x"), EventBridge::interfaceName(), QStringLiteral("Event"));
    // The name and then the list give the signature sa(sv), so the refusal comes from the number
    // of values and not from the form.
    message << QStringLiteral("probeEcho") << QVariant::fromValue(QList<RawArgument>{{QStringLiteral("big"), QDBusVariant(many)}});
    // A connection of its own, so the message comes from another bus name than the bridge's.
    QDBusConnection raw = QDBusConnection::connectToBus(address, QStringLiteral("raw"));
    const quint64 refusedBefore = bridge->refusedCount();
    QTest::ignoreMessage(QtWarningMsg, refused("incoming event \"probeEcho\" refused: argument 0 \\(\"big\"\\): more than 1048576 values, from :"));
    QVERIFY(raw.send(message));
    QTRY_COMPARE_WITH_TIMEOUT(bridge->refusedCount(), refusedBefore + 1, longWait);
    QDBusConnection::disconnectFromBus(QStringLiteral("raw"));
}

// What a bridge sends is not delivered here, and what it delivers is not
// sent back, by it or by another bridge of this process on the same bus.
void tst_DBusBridge::noEchoes()
{
    // A second connection of the same process has its own unique name, so to the daemon it is a
    // different client.
    QDBusConnection second = QDBusConnection::connectToBus(address, QStringLiteral("second"));
    EventBridge other(second, {typeOf("ping")});
    Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping"), QStringLiteral("--count"), QStringLiteral("ping:1")});
    QVERIFY(peer.says("ready"));
    recorder->counted = 0;
    const quint64 sent = bridge->sentCount();

    // Sent here: both bridges send it (each carries ping); the peer gets
    // both, and neither comes back here.
    deliver(typeOf("ping"), {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), 0)});
    // This one is deliver's own direct call to the recorder; nothing from the bus is in it yet.
    QCOMPARE(recorder->counted, 1);
    // The peer gets the ping from both bridges and answers to the first. The second has seq 0
    // where 1 is expected, but the peer speaks only when its count equals 1, so that copy goes
    // unreported.
    QVERIFY(peer.says("received 1 in order"));
    QCOMPARE(bridge->sentCount(), sent + 1);
    QCOMPARE(other.sentCount(), quint64(1));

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
    QCOMPARE(other.sentCount(), quint64(1));
    // Gives up the name. QtDBus closes the connection itself once no QDBusConnection refers to it,
    // and second still does here.
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// A bridge that only sends delivers nothing, and does not stand in the way
// of one that receives.
void tst_DBusBridge::sendOnly()
{
    QDBusConnection fourth = QDBusConnection::connectToBus(address, QStringLiteral("fourth"));
    // Emptied on its own line: reset(new EventBridge) would build the new bridge first, and the
    // old one would still be there when sender is made.
    bridge.reset(); // the send-only bridge is the oldest on the bus now
    {
        EventBridge sender(fourth, {typeOf("ping"), typeOf("pong")}, EventBridge::SendOnly);
        bridge.reset(new EventBridge(connection, QStringList{QStringLiteral("probe"), QStringLiteral("ping"), QStringLiteral("flood2")}));
        Peer peer(address, {QStringLiteral("--carry"), QStringLiteral("ping"), QStringLiteral("--count"), QStringLiteral("pong:1")});
        QVERIFY(peer.says("ready"));
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send ping 1 there");
        QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
        QCOMPARE(sender.deliveredCount(), quint64(0));
        // A new bridge counts from zero, so the ping is its first.
        QCOMPARE(bridge->deliveredCount(), quint64(1));
        QCOMPARE(sender.sentCount(), quint64(0)); // what a bridge delivered
        // It sends as any bridge does.
        deliver(typeOf("pong"), {CorvaneEventArg(QStringLiteral("sender"), QStringLiteral("here")), CorvaneEventArg(QStringLiteral("seq"), 0)});
        // The shared bridge does not carry "pong", so what the peer counts next can have come only
        // through sender.
        QCOMPARE(sender.sentCount(), quint64(1));
        QVERIFY(peer.says("received 1 in order"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fourth"));
}

// A name this process does not know is entered only by a bridge made with
// MintReceivedNames.
void tst_DBusBridge::unknownNamesMintedOnlyWhereAsked()
{
    // A name that nothing else in this process may enter, not even through typeOf, or the checks
    // for 0 would fail.
    const QString fresh = QStringLiteral("freshFromThePeer");
    QCOMPARE(CorvaneEvent::getEventId(fresh), 0);
    Peer peer(address, {QStringLiteral("--carry"), fresh + QStringLiteral(",ping")});
    QVERIFY(peer.says("ready"));
    recorder->counted = 0;
    // Both go out from one sender on one connection, and D-Bus keeps their order; the second
    // serves as the mark that the first has been dealt with.
    peer.command("send freshFromThePeer 1 there");
    peer.command("send ping 1 there");
    // The ping came after it: the bridge has seen the fresh name by now.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
    QCOMPARE(CorvaneEvent::getEventId(fresh), 0);

    const quint64 delivered = bridge->deliveredCount();
    // The new bridge is built before reset() deletes the old one, so for a moment both are on the
    // connection. This one stays for the tests that follow and mints any name it receives.
    bridge.reset(new EventBridge(connection, QStringList{QStringLiteral("probe"), QStringLiteral("ping"), QStringLiteral("flood2")},
                                 EventBridge::MintReceivedNames));
    QCOMPARE(bridge->options(), EventBridge::Options(EventBridge::MintReceivedNames));
    peer.command("send freshFromThePeer 1 there");
    QTRY_VERIFY_WITH_TIMEOUT(CorvaneEvent::getEventId(fresh) != 0, longWait);
    // Delivered counts although no listener here is registered for the name.
    QCOMPARE(bridge->deliveredCount(), quint64(1));
    Q_UNUSED(delivered)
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
        // On the heap, so that the test picks the moment at which it goes.
        auto *doomed = new EventBridge(third, {typeOf("flood")});
        for (int i = 0; i < 1000; ++i) {
            // Posted, not sent: the events stay queued, because nothing up to the delete runs the
            // event loop. Qt owns them and discards them with their receiver.
            QCoreApplication::postEvent(doomed, new CorvaneEvent(typeOf("flood"), {CorvaneEventArg(QStringLiteral("i"), i)}));
        }
        sender.command("send flood 1000 there");
        // Waits on the process alone, so the bridge is deleted with its own 1000 events still
        // queued.
        QVERIFY(sender.says("sent 1000"));
        delete doomed;
    }
    // The recorder is the one listener left: the bridge unregistered itself as it went, and the
    // shared bridge does not carry "flood".
    QCOMPARE(EventHelper::GetInstance()->GetListeners(typeOf("flood")).count(recorder.get()), 1);
    QCOMPARE(EventHelper::GetInstance()->GetListeners(typeOf("flood")).size(), 1);
    recorder->counted = 0;
    // The peer's 1000 events still arrive, through the shared bridge. The posted ones could not be
    // mistaken for them, as they have no "sender".
    QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1000, longWait);
    QDBusConnection::disconnectFromBus(QStringLiteral("third"));
}

// No bus between them: a connection to a peer, which has no names.
void tst_DBusBridge::connectionToAPeer()
{
    QDBusServer server(QStringLiteral("unix:tmpdir=") + QDir::tempPath());
    QVERIFY(server.isConnected());
    std::unique_ptr<EventBridge> receiving;
    // The bridge is made from the connection that the signal hands over. The list is written with
    // its type because the constructor also takes a list of names.
    connect(&server, &QDBusServer::newConnection, this, [&](const QDBusConnection &peer) {
        receiving.reset(new EventBridge(peer, QList<QEvent::Type>()));
    });
    QDBusConnection client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("peer"));
    // The server reports the client through the event loop. An event sent before the receiving
    // bridge exists would reach nobody.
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
    // Depends on the example writing the group exactly as group="panel"; with other spacing or
    // quotes nothing would be replaced.
    policy.write(example.readAll().replace("group=\"panel\"", "group=\"" + group.toUtf8() + '"'));
    // Closed so that the daemon, which reads the file through the include, finds it written out.
    policy.close();
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // A session-like bus that lets everyone do everything, but for what
    // the example forbids.
    config.write("<busconfig><listen>unix:tmpdir=" + dir.path().toUtf8() + "</listen><auth>EXTERNAL</auth>"
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                 "<allow own=\"*\"/></policy><include>" + policy.fileName().toUtf8() + "</include></busconfig>");
    config.close();

    QProcess restricted;
    restricted.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
    QVERIFY(restricted.waitForReadyRead(longWait));
    const QString restrictedAddress = QString::fromUtf8(restricted.readLine().trimmed());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(restrictedAddress, QStringLiteral("policy"));
        QVERIFY(bus.isConnected());
        // Carries nothing and only receives, so what the recorder counts below came over the
        // restricted bus.
        EventBridge receiver(bus, QList<QEvent::Type>());
        Peer peer(restrictedAddress, {QStringLiteral("--carry"), QStringLiteral("ping")});
        QVERIFY(peer.says("ready"));
        recorder->counted = 0;
        recorder->next.clear();
        peer.command("send ping 1 there");
        // The peer says this in both cases, since it counts what it handed to its listeners and
        // not what the daemon let through.
        QVERIFY(peer.says("sent 1"));
        if (allowed) {
            QTRY_COMPARE_WITH_TIMEOUT(recorder->counted, 1, longWait);
        } else {
            // Nothing comes, which only waiting can show.
            QTest::qWait(1000);
            QCOMPARE(recorder->counted, 0);
            // Tells an event stopped on the bus from one that the bridge delivered but the
            // recorder missed.
            QCOMPARE(receiver.deliveredCount(), quint64(0));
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
