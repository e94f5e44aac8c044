/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Fuzzer of the bridge's decoder: reads each input as a program that builds
// a D-Bus message of the bridge's interface, its arguments of every D-Bus
// type the decoder may meet, nested, valid or not. The message crosses a
// real connection to a peer in this process, so that the decoder reads it
// as QtDBus hands messages over, and its answer is compared with what the
// program built: an event with exactly those values where all are of the
// wire's types and within its limits, a refusal otherwise. Aborts on the
// first difference.

#include "dbusmessage_p.h"
#include "rules_p.h"

#include <CorvaneEvent>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDate>
#include <QDateTime>
#include <QLine>
#include <QRect>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

// A struct "(sv)" of any name and value, which the decoder must refuse
// where it is not a QtCore value type in QtDBus's form.
struct OtherTagged {
    QString type;
    QDBusVariant value;
};
Q_DECLARE_METATYPE(OtherTagged)

QDBusArgument &operator<<(QDBusArgument &out, const OtherTagged &tagged)
{
    out.beginStructure();
    out << tagged.type << tagged.value;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, OtherTagged &tagged)
{
    in.beginStructure();
    in >> tagged.type >> tagged.value;
    in.endStructure();
    return in;
}

using IntMap = QMap<int, QDBusVariant>;
Q_DECLARE_METATYPE(IntMap)

// An "a{sv}" with its entries as they are, keys repeated or not, which a
// QVariantMap cannot hold.
struct RawMap {
    QList<QPair<QString, QDBusVariant>> entries;
};
Q_DECLARE_METATYPE(RawMap)

QDBusArgument &operator<<(QDBusArgument &out, const RawMap &map)
{
    out.beginMap(QMetaType::QString, qMetaTypeId<QDBusVariant>());
    for (const auto &entry : map.entries) {
        out.beginMapEntry();
        out << entry.first << entry.second;
        out.endMapEntry();
    }
    out.endMap();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, RawMap &map)
{
    in.beginMap();
    while (!in.atEnd()) {
        QPair<QString, QDBusVariant> entry;
        in.beginMapEntry();
        in >> entry.first >> entry.second;
        in.endMapEntry();
        map.entries.append(entry);
    }
    in.endMap();
    return in;
}

namespace
{
[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "difference from the model: %s %s\n", what, qPrintable(detail));
    std::abort();
}

class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : p(data)
        , end(data + size)
    {
    }
    uint8_t byte() { return p < end ? *p++ : 0; }
    quint64 bits(int bytes)
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | byte();
        }
        return value;
    }
    QString text()
    {
        // Letters, and characters beyond Latin-1 and beyond the BMP. No
        // NUL and no lone surrogate: a bridge sends no such text, and QtDBus
        // would not carry it as it is.
        static const QString alphabet = QStringLiteral("ab \u00fc\u2713\U0001F6AA");
        QString s;
        for (int n = byte() % 6; n > 0; --n) {
            const int at = byte() % 6;
            s.append(at < 5 ? alphabet.mid(at, 1) : alphabet.right(2));
        }
        return s;
    }

private:
    const uint8_t *p;
    const uint8_t *end;
};

// A value as it goes into the message, and what the decoder should make
// of it: the same QVariant, or a refusal.
struct Built {
    QVariant sent;
    QVariant expected;
    bool ok = true;
};

// D-Bus carries only so many containers nested in one another (arrays,
// structs, dict entries and variants count alike; libdbus drops the
// connection of a message past its limit): the program opens no more than
// 44, which is past the wire's own limit of lists and maps.
constexpr int maxContainers = 44;

// @p depth is the wire's (an argument's value is at 1); @p containers the
// D-Bus containers the value is in.
Built value(Input &in, int depth, int containers)
{
    Built b;
    const auto same = [&](const QVariant &v) {
        b.sent = b.expected = v;
        return b;
    };
    const auto refused = [&](const QVariant &v) {
        b.sent = v;
        b.ok = false;
        return b;
    };
    int kind = in.byte() % 23;
    if ((kind == 12 || kind == 13 || kind == 21) && containers + 3 > maxContainers) {
        kind = 4;
    }
    if ((kind == 19 || kind == 20) && containers + 5 > maxContainers) {
        kind = 4;
    }
    switch (kind) {
    case 0:
        return same(bool(in.byte() & 1));
    case 1:
        return same(QVariant::fromValue(uchar(in.byte())));
    case 2:
        return same(QVariant::fromValue(short(in.bits(2))));
    case 3:
        return same(QVariant::fromValue(ushort(in.bits(2))));
    case 4:
        return same(int(in.bits(4)));
    case 5:
        return same(uint(in.bits(4)));
    case 6:
        return same(qlonglong(in.bits(8)));
    case 7:
        return same(qulonglong(in.bits(8)));
    case 8:
        return same(double(short(in.bits(2))) / 8);
    case 9:
        return same(in.text());
    case 10:
        return same(in.text().toUtf8() + char(in.byte()));
    case 11: {
        QStringList list;
        for (int n = in.byte() % 4; n > 0; --n) {
            list.append(in.text());
        }
        return same(list);
    }
    case 12:
    case 13: {
        // A list or a map of values, or a chain of lists, each in the next.
        const bool map = in.byte() & 1;
        QVariantList sentList;
        QVariantList expectedList;
        QVariantMap sentMap;
        QVariantMap expectedMap;
        QMap<QString, bool> okByKey; // a later value of a key replaces the earlier
        bool listOk = true;
        for (int n = in.byte() % 4; n > 0; --n) {
            const Built element = value(in, depth + 1, containers + (map ? 3 : 2));
            const QString key = in.text();
            listOk = listOk && element.ok;
            sentList.append(element.sent);
            expectedList.append(element.expected);
            sentMap.insert(key, element.sent);
            expectedMap.insert(key, element.expected);
            okByKey.insert(key, element.ok);
        }
        b.ok = depth <= Wire::maxDepth && (map ? !okByKey.values().contains(false) : listOk);
        b.sent = map ? QVariant(sentMap) : QVariant(sentList);
        b.expected = map ? QVariant(expectedMap) : QVariant(expectedList);
        return b;
    }
    case 14: {
        const int chain = qMin(in.byte() % 24, (maxContainers - containers) / 2);
        QVariant v = in.text();
        for (int i = 0; i < chain; ++i) {
            v = QVariantList{v};
        }
        b.ok = depth + chain - 1 <= Wire::maxDepth;
        b.sent = b.expected = v;
        return b;
    }
    case 15: {
        const QDate date(1 + int(in.bits(2) % 9999), 1 + in.byte() % 12, 1 + in.byte() % 28);
        const QTime time(in.byte() % 24, in.byte() % 60, in.byte() % 60, int(in.bits(2) % 1000));
        const int x = short(in.bits(2));
        const int y = short(in.bits(2));
        switch (in.byte() % 11) {
        case 0:
            return same(date);
        case 1:
            return same(time);
        case 2:
            return same(QDateTime(date, time).toUTC());
        case 3:
            return same(QPoint(x, y));
        case 4:
            return same(QPointF(x / 4.0, y / 2.0));
        case 5:
            return same(QSize(x, y));
        case 6:
            return same(QSizeF(x / 4.0, y));
        case 7:
            return same(QRect(x, y, y, x));
        case 8:
            return same(QRectF(x, y / 8.0, 1.5, y));
        case 9:
            return same(QLine(x, y, y, x));
        default:
            return same(QLineF(x, y, 0.5, -0.5));
        }
    }
    case 16:
        return refused(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/a"))));
    case 17:
        return refused(QVariant::fromValue(QList<int>{int(in.byte())}));
    case 18:
        return refused(QVariant::fromValue(QDBusVariant(int(in.byte()))));
    case 19: {
        // A name of a QtCore type, or any, with a value not in its form.
        static const char *const names[] = {"QDate", "QTime", "QDateTime", "QPoint", "QRectF", "QLineF", "QUrl", ""};
        const char *name = names[in.byte() % 8];
        return refused(QVariant::fromValue(OtherTagged{QString::fromLatin1(name), QDBusVariant(int(in.byte()))}));
    }
    case 20: {
        // A QtCore type's name with a struct of its form or of another's.
        static const struct {
            const char *name;
            const char *signature; // as QtDBus writes it
            QVariant form;
        } types[] = {
            {"QDate", "(iii)", QDate(2000, 1, 2)}, {"QTime", "(iiii)", QTime(1, 2, 3, 4)}, {"QPoint", "(ii)", QPoint(1, 2)},
            {"QSize", "(ii)", QSize(3, 4)},       {"QRect", "(iiii)", QRect(1, 2, 3, 4)},   {"QRectF", "(dddd)", QRectF(0.5, 1, 2, 3)},
            {"QLine", "((ii)(ii))", QLine(1, 2, 3, 4)}, {"QLineF", "((dd)(dd))", QLineF(1, 2, 3, 0.5)},
        };
        constexpr int count = int(sizeof types / sizeof types[0]);
        int named = in.byte() % count;
        const int formed = in.byte() % count;
        // Types of one form (QPoint and QSize, QTime and QRect) cannot be
        // told apart by it: such a pair is sent rightly named.
        if (qstrcmp(types[named].signature, types[formed].signature) == 0) {
            named = formed;
        }
        b.sent = QVariant::fromValue(OtherTagged{QString::fromLatin1(types[named].name), QDBusVariant(types[formed].form)});
        b.expected = types[formed].form;
        b.ok = named == formed;
        return b;
    }
    case 21: {
        // A map whose key is there twice: a QVariantMap would keep one.
        RawMap map;
        const QString key = in.text();
        map.entries.append({key, QDBusVariant(int(in.byte()))});
        for (int n = in.byte() % 3; n > 0; --n) {
            map.entries.append({key + QLatin1Char('x'), QDBusVariant(int(in.byte()))});
        }
        map.entries.append({key, QDBusVariant(int(in.byte()))});
        return refused(QVariant::fromValue(map));
    }
    default:
        return refused(QVariant::fromValue(IntMap{{int(in.byte()), QDBusVariant(1)}}));
    }
}

// Whether @p a and @p b are the same, types and all, at every depth.
bool same(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType()) {
        return false;
    }
    if (a.userType() == QMetaType::QVariantList) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size()) {
            return false;
        }
        for (int i = 0; i < x.size(); ++i) {
            if (!same(x[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.userType() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.keys() != y.keys()) {
            return false;
        }
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!same(it.value(), y.value(it.key()))) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

// Takes the messages that reach the peer.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QDBusMessage message;
    bool got = false;
public Q_SLOTS:
    void take(const QDBusMessage &received)
    {
        message = received;
        got = true;
    }
};

// A connection to a peer in this process, made once.
struct Link {
    Link()
    {
        DBusWire::registerTypes();
        qDBusRegisterMetaType<OtherTagged>();
        qDBusRegisterMetaType<QList<int>>();
        qDBusRegisterMetaType<IntMap>();
        qDBusRegisterMetaType<RawMap>();
        QObject::connect(&server, &QDBusServer::newConnection, &receiver, [this](const QDBusConnection &connection) {
            peer.reset(new QDBusConnection(connection));
            peer->connect(QString(), QString(), DBusWire::interface, DBusWire::member, &receiver, SLOT(take(QDBusMessage)));
        });
        client.reset(new QDBusConnection(QDBusConnection::connectToPeer(server.address(), QStringLiteral("fuzz"))));
        // Wakes the wait for a message now and then, to see whether it is lost.
        wake.start(100);
        while (!peer) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!client->isConnected()) {
            fail("no connection to the peer");
        }
    }
    int argc = 1;
    char name[5] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QDBusServer server{QStringLiteral("unix:tmpdir=/tmp")};
    Receiver receiver;
    QTimer wake;
    std::unique_ptr<QDBusConnection> peer;
    std::unique_ptr<QDBusConnection> client;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Link link;
    Input in(data, size);

    const int shape = in.byte() % 8;
    const QString name = in.text();
    QVariantList arguments;
    QList<Wire::Argument> expected;
    bool ok = !name.isEmpty();
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/f"), DBusWire::interface, DBusWire::member);
    Wire::Event event{name, {}};
    for (int n = in.byte() % 5; n > 0; --n) {
        const QString argumentName = in.text();
        const Built built = value(in, 1, 3);
        ok = ok && built.ok;
        event.arguments.append(Wire::Argument{argumentName, built.sent});
        expected.append(Wire::Argument{argumentName, built.expected});
    }
    message = DBusWire::toMessage(event);
    QVariantList parts = message.arguments();
    switch (shape) {
    case 0: // the name alone
        parts.removeLast();
        ok = false;
        break;
    case 1: // one more argument
        parts.append(int(in.byte()));
        ok = false;
        break;
    case 2: // a number for the name
        parts[0] = int(in.byte());
        ok = false;
        break;
    case 3: // the arguments as a list of strings
        parts[1] = QStringList{name};
        ok = false;
        break;
    default:
        break;
    }
    message.setArguments(parts);

    link.receiver.got = false;
    if (!link.client->send(message)) {
        return 0; // QtDBus would not write it; nothing to read
    }
    const QDeadlineTimer deadline(5000);
    while (!link.receiver.got) {
        if (deadline.hasExpired() || !link.client->isConnected()) {
            fail("the message did not reach the peer");
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    Wire::Event decoded;
    QString error;
    const bool accepted = DBusWire::fromMessage(link.receiver.message, &decoded, &error);
    if (accepted != ok) {
        fail(accepted ? "accepted what it should refuse" : "refused: ", error);
    }
    if (!accepted) {
        if (error.isEmpty() || !decoded.name.isEmpty() || !decoded.arguments.isEmpty()) {
            fail("a refusal without a reason, or with half an event");
        }
        return 0;
    }
    if (decoded.name != name || decoded.arguments.size() != expected.size()) {
        fail("another name or number of arguments");
    }
    for (int i = 0; i < expected.size(); ++i) {
        if (decoded.arguments[i].name != expected[i].name || !same(decoded.arguments[i].value, expected[i].value)) {
            fail("another argument", decoded.arguments[i].name);
        }
    }

    // What the bridge's rules make of it: delivered as a type it carries,
    // or, where it takes every name, as the name table has it; never
    // entered here. The sender's user is in the allowed list or refused.
    static QObject listener;
    static const QLoggingCategory category("corvane.events.fuzz");
    Transport::Rules rules(&listener, category, [](Transport::Rules::Direction, const QString &, const QString &) {});
    QStringList carried;
    for (int n = in.byte() % 3; n > 0; --n) {
        const QString carriedName = (in.byte() & 1) ? name : in.text();
        if (rules.carry(carriedName)) {
            carried.append(carriedName);
        }
    }
    const bool anyName = in.byte() & 1;
    rules.setReceiving(anyName, false, 0);
    QString reason;
    const QEvent::Type type = rules.typeFor(decoded.name, &reason);
    const int known = CorvaneEvent::getEventId(decoded.name);
    const bool delivered = carried.contains(decoded.name) || (anyName && known != 0);
    if (delivered ? (type != known || !reason.isEmpty()) : (type != QEvent::None || reason.isEmpty())) {
        fail(delivered ? "a name not delivered: " : "a name delivered: ", decoded.name);
    }
    const uint users[] = {0, uint(getuid()), uint(getuid()) + 1, 4242};
    QList<uint> allowed;
    for (uint user : users) {
        if (in.byte() & 1) {
            allowed.append(user);
        }
    }
    rules.setAllowedUsers(allowed);
    const uint user = users[in.byte() % 4];
    if (rules.allows(user) != allowed.contains(user)) {
        fail("a sender's user judged otherwise");
    }
    rules.release();
    return 0;
}

#include "dbus_fuzzer.moc"
