/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "eventbridge.h"

#include "dbusmessage_p.h"
#include "logging_p.h"
#include "members_p.h"
#include "rules_p.h"

#include <CorvaneEvent>

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QPointer>
#include <QQueue>

#include <dbus/dbus.h>

#include <climits>
#include <utility>

// Warnings and above by default, as Qt's own categories.
Q_LOGGING_CATEGORY(lcBridge, "corvane.events.dbus", QtInfoMsg)

namespace
{
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString localPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString localInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString disconnectedMember = QStringLiteral("Disconnected");
// The name a bus gives one gateway at a time.
const QString gatewayName = QStringLiteral("org.corvaneevent.Gateway");

// Events held while the bridge does not know its bus yet, and arriving
// events held while their senders' users are asked for (a round trip to
// the bus each).
constexpr int maxWaiting = 10000;
// Senders whose users are kept; unique names never come back, so the
// oldest may be forgotten.
constexpr int maxSenders = 4096;
// A user no bus names: a sender whose user could not be learnt.
constexpr uint unknownUser = uint(-1);

struct Outgoing {
    QEvent::Type type;
    Wire::Event wire;
};
struct Incoming {
    QString sender;
    Wire::Event wire;
    QString error; // why it could not be read
};
struct Sender {
    bool pending = true;
    uint user = unknownUser;
    QString error;
};
} // namespace

class EventBridgePrivate : public QObject
{
    Q_OBJECT
public:
    EventBridgePrivate(EventBridge *bridge, QDBusConnection connection, EventBridge::Options options)
        : QObject(bridge)
        , q(bridge)
        , connection(std::move(connection))
        , options(options)
        , rules(bridge, lcBridge(), [bridge](Transport::Rules::Direction direction, const QString &name, const QString &reason) {
            Q_EMIT bridge->eventRefused(direction == Transport::Rules::Direction::Outgoing ? EventBridge::Outgoing : EventBridge::Incoming,
                                        name, reason);
        })
    {
        rules.setReceiving(options.testFlag(EventBridge::ReceiveAllNames), options.testFlag(EventBridge::MintReceivedNames),
                           Transport::defaultMintLimit);
    }

    void start();
    // Asks the bus for the gateway name, and follows who holds it.
    void claimGateway();
    void setForwarding(bool on);
    void stop();
    void send(QEvent::Type type, const QString &name, const QEvent &event);
    void transmit(const Wire::Event &wire);
    void lookUp(const QString &sender);
    // Whether @p in, not of this process, can be delivered or refused now:
    // false while its sender's user is being asked for.
    bool ready(const Incoming &in);
    // Delivers or refuses @p in, which this bridge takes, not of this
    // process, and ready(); false where a listener
    // destroyed the bridge.
    bool take(Incoming &&in);

public Q_SLOTS:
    void receive(const QDBusMessage &message);
    void disconnected();
    // Sends and delivers what waits, as far as it may now.
    void drain();

public:
    EventBridge *const q;
    QDBusConnection connection;
    const EventBridge::Options options;
    Transport::Rules rules;
    Transport::Member member;
    QQueue<Outgoing> outgoing;
    QQueue<Incoming> incoming;
    QHash<QString, Sender> senders;
    bool joined = false;
    bool connected = false;
    bool forwarding = false;
    quint64 sent = 0;
    quint64 delivered = 0;
};

void EventBridgePrivate::start()
{
    DBusWire::registerTypes();
    qRegisterMetaType<EventBridge::Direction>();
    connected = connection.isConnected();
    if (!connected) {
        qCWarning(lcBridge, "EventBridge: the connection \"%s\" is not open; nothing will be sent or received",
                  qUtf8Printable(connection.name()));
        return;
    }
    // libdbus stops reading a connection whose received messages, not yet
    // freed, pass a size (63 MiB by default), and reads again once they are
    // freed. QtDBus frees a message in the thread that handled it, and
    // there cannot turn its reading back on: one large message would stop
    // the connection for good. The bus already bounds what it passes on,
    // so the connection's own bound is lifted.
    if (auto *raw = static_cast<DBusConnection *>(connection.internalPointer())) {
        dbus_connection_set_max_received_size(raw, LONG_MAX);
    }
    const QString endpoint = connection.baseService();
    member.owner = this;
    member.types = rules.types();
    member.receiving = !options.testFlag(EventBridge::SendOnly);
    member.names = rules.carriedNames();
    member.anyName = rules.takesAnyName();
    member.endpoint = endpoint;
    Transport::Members::join(&member);
    joined = true;
    if (!connection.connect(QString(), localPath, localInterface, disconnectedMember, this, SLOT(disconnected()))) {
        qCWarning(lcBridge, "EventBridge: the connection \"%s\" will not say when it closes: %s", qUtf8Printable(connection.name()),
                  qUtf8Printable(connection.lastError().message()));
    }
    if (member.receiving && !connection.connect(QString(), QString(), DBusWire::interface, DBusWire::member, this, SLOT(receive(QDBusMessage)))) {
        qCWarning(lcBridge, "EventBridge: the bus did not take the bridge's subscription, so nothing will be received: %s",
                  qUtf8Printable(connection.lastError().message()));
    }
    if (endpoint.isEmpty()) {
        // A connection to a peer: no bus, no names; known by the connection.
        if (options.testFlag(EventBridge::Forward)) {
            qCWarning(lcBridge, "EventBridge: the connection \"%s\" is to a peer, with no bus to be the gateway of; nothing is forwarded",
                      qUtf8Printable(connection.name()));
        }
        Transport::Members::locate(&member, QStringLiteral("peer:") + connection.name());
        return;
    }
    if (options.testFlag(EventBridge::Forward)) {
        claimGateway();
    }
    // A bus is known by its id, which the bus is asked for without waiting.
    auto *watcher = new QDBusPendingCallWatcher(
        connection.asyncCall(QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetId"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QString> id = *watcher;
        // A bus that does not say is taken as one of its own.
        Transport::Members::locate(&member, id.isValid() ? id.value() : QStringLiteral("bus:") + connection.name());
    });
}

void EventBridgePrivate::claimGateway()
{
    // Watched before it is asked for: the bus says when the name comes to
    // this connection, now or when an earlier holder goes.
    auto *owner = new QDBusServiceWatcher(gatewayName, connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { setForwarding(newOwner == connection.baseService()); });
    // Flags 0: queued behind the holder, and never taken from it.
    auto *watcher = new QDBusPendingCallWatcher(
        connection.asyncCall(QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("RequestName")) << gatewayName
                                                                                                                           << 0U),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isValid()) {
            qCWarning(lcBridge, "EventBridge: the bus did not give the gateway name \"%s\", so nothing is forwarded: %s",
                      qUtf8Printable(gatewayName), qUtf8Printable(reply.error().message()));
        } else if (reply.value() == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || reply.value() == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER) {
            setForwarding(true);
        }
    });
}

void EventBridgePrivate::setForwarding(bool on)
{
    if (on == forwarding || !joined) {
        return;
    }
    forwarding = on;
    rules.forwardFrom(on ? "MqttBridge" : nullptr);
    Q_EMIT q->forwardingChanged(on);
}

void EventBridgePrivate::stop()
{
    if (!joined) {
        return;
    }
    if (options.testFlag(EventBridge::Forward) && connected && !connection.baseService().isEmpty()) {
        // Handed to the next in the bus's queue; no answer is waited for.
        connection.send(QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ReleaseName")) << gatewayName);
    }
    // Not said: the bridge is going.
    forwarding = false;
    rules.forwardFrom(nullptr);
    joined = false;
    if (!outgoing.isEmpty()) {
        qCWarning(lcBridge, "EventBridge: %d events not sent: the bridge went before it knew whether another of this process sends them",
                  int(outgoing.size()));
    }
    if (member.receiving) {
        connection.disconnect(QString(), QString(), DBusWire::interface, DBusWire::member, this, SLOT(receive(QDBusMessage)));
    }
    connection.disconnect(QString(), localPath, localInterface, disconnectedMember, this, SLOT(disconnected()));
    Transport::Members::leave(&member);
}

void EventBridgePrivate::send(QEvent::Type type, const QString &name, const QEvent &event)
{
    Outgoing out{type, {}};
    QString error;
    if (!connected) {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name, QStringLiteral("the bus connection is closed"));
    } else if (!Wire::fromEvent(event, name, &out.wire, &error)) {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name, error);
    } else if (const Transport::Answer sends = outgoing.isEmpty() ? Transport::Members::sends(&member, type) : Transport::Answer::NotYet;
               sends != Transport::Answer::NotYet) {
        if (sends == Transport::Answer::Yes) {
            transmit(out.wire);
        }
    } else if (outgoing.size() < maxWaiting) {
        // Kept in order until the bridge knows whether it is the one of
        // this process that sends the type on its bus.
        outgoing.enqueue(out); // implicitly shared: a cheap copy
    } else {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name, QStringLiteral("too many events wait for the bus to be known"));
    }
}

void EventBridgePrivate::transmit(const Wire::Event &wire)
{
    if (connection.send(DBusWire::toMessage(wire))) {
        ++sent;
        return;
    }
    rules.refuse(Transport::Rules::Direction::Outgoing, QString(), wire.name,
                 QStringLiteral("the bus did not take it: ") + connection.lastError().message());
    if (!connection.isConnected()) {
        disconnected();
    }
}

void EventBridgePrivate::receive(const QDBusMessage &message)
{
    if (!connected) {
        return;
    }
    const QString sender = message.service();
    const QVariant first = message.arguments().value(0);
    const QString name = first.userType() == QMetaType::QString ? first.toString() : QString();
    // Not read at all where another bridge of this process takes it, or
    // where this process sent it.
    const Transport::Answer takes = Transport::Members::takes(&member, name);
    const Transport::Answer own = takes == Transport::Answer::No ? Transport::Answer::Yes : Transport::Members::isOwn(&member, sender);
    if (takes == Transport::Answer::No || own == Transport::Answer::Yes) {
        return;
    }
    if (incoming.size() >= maxWaiting) {
        rules.refuse(Transport::Rules::Direction::Incoming, sender, QString(), QStringLiteral("too many events wait to be delivered"));
        return;
    }
    // Read at once, so that the message's memory goes back to the
    // connection; whether it is delivered is decided in order, in drain().
    // A message that cannot be read is refused in drain(), once it is
    // known not to be an echo.
    Incoming in{sender, {}, {}};
    if (!DBusWire::fromMessage(message, &in.wire, &in.error)) {
        in.wire.name = name;
    }
    if (incoming.isEmpty() && takes == Transport::Answer::Yes && own == Transport::Answer::No && ready(in)) {
        take(std::move(in)); // nothing waits before it
        return;
    }
    incoming.enqueue(in);
    drain();
}

void EventBridgePrivate::lookUp(const QString &sender)
{
    if (senders.size() >= maxSenders) {
        for (auto it = senders.begin(); it != senders.end();) {
            it = it->pending ? std::next(it) : senders.erase(it);
        }
    }
    senders.insert(sender, Sender());
    auto *watcher = new QDBusPendingCallWatcher(
        connection.asyncCall(QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetConnectionUnixUser")) << sender),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, sender] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> user = *watcher;
        Sender &known = senders[sender];
        known.pending = false;
        if (user.isValid()) {
            known.user = user.value();
        } else {
            known.error = user.error().message();
        }
        drain();
    });
}

void EventBridgePrivate::drain()
{
    if (!joined) {
        return;
    }
    while (!outgoing.isEmpty()) {
        const Transport::Answer sends = Transport::Members::sends(&member, outgoing.head().type);
        if (sends == Transport::Answer::NotYet) {
            break;
        }
        const Outgoing out = outgoing.dequeue();
        if (connected && sends == Transport::Answer::Yes) {
            transmit(out.wire);
        }
    }
    while (!incoming.isEmpty()) {
        const Transport::Answer takes = Transport::Members::takes(&member, incoming.head().wire.name);
        if (takes == Transport::Answer::No) {
            incoming.dequeue(); // another bridge of this process takes it
            continue;
        }
        const Transport::Answer own = takes == Transport::Answer::NotYet ? takes : Transport::Members::isOwn(&member, incoming.head().sender);
        if (own == Transport::Answer::Yes) {
            incoming.dequeue(); // sent from this process
            continue;
        }
        if (own == Transport::Answer::NotYet || !ready(incoming.head())) {
            return;
        }
        if (!take(incoming.dequeue())) {
            return;
        }
    }
}

bool EventBridgePrivate::ready(const Incoming &in)
{
    if (!in.error.isEmpty() || in.sender.isEmpty()) {
        // It needs no sender's user: it is not to be read, or it is from a
        // peer, which the connection let in.
        return true;
    }
    const auto known = senders.constFind(in.sender);
    if (known == senders.cend()) {
        lookUp(in.sender);
        return false;
    }
    return !known->pending;
}

bool EventBridgePrivate::take(Incoming &&in)
{
    // What cannot be read, then who sent it, then its name: a sender
    // refused enters no name in the table.
    QString reason = in.error;
    if (reason.isEmpty() && !in.sender.isEmpty()) {
        const Sender &known = senders[in.sender];
        if (known.user == unknownUser) {
            reason = QStringLiteral("its sender's user cannot be known: ") + known.error;
        } else if (!rules.allows(known.user)) {
            reason = QStringLiteral("its sender's user %1 is not allowed").arg(known.user);
        }
    }
    const QEvent::Type type = reason.isEmpty() ? rules.typeFor(in.wire.name, &reason) : QEvent::None;
    if (!reason.isEmpty()) {
        rules.refuse(Transport::Rules::Direction::Incoming, in.sender, in.wire.name, reason);
        return true;
    }
    ++delivered;
    const QPointer<EventBridgePrivate> alive(this);
    rules.deliver(type, std::move(in.wire));
    return !alive.isNull(); // a listener may have destroyed the bridge
}

void EventBridgePrivate::disconnected()
{
    if (!connected) {
        return;
    }
    connected = false;
    qCWarning(lcBridge, "EventBridge: the connection \"%s\" closed; nothing more is sent or received",
              qUtf8Printable(connection.name()));
    setForwarding(false);
    Q_EMIT q->connectedChanged(false);
}

EventBridge::EventBridge(const QDBusConnection &connection, const QList<QEvent::Type> &types, Options options, QObject *parent)
    : QObject(parent)
    , d(new EventBridgePrivate(this, connection, options))
{
    for (QEvent::Type type : types) {
        d->rules.carry(type);
    }
    d->start();
}

EventBridge::EventBridge(const QDBusConnection &connection, const QStringList &names, Options options, QObject *parent)
    : QObject(parent)
    , d(new EventBridgePrivate(this, connection, options))
{
    for (const QString &name : names) {
        d->rules.carry(name);
    }
    d->start();
}

EventBridge::~EventBridge()
{
    d->stop();
    d->rules.release();
}

QList<QEvent::Type> EventBridge::types() const
{
    return d->rules.types();
}

EventBridge::Options EventBridge::options() const
{
    return d->options;
}

QDBusConnection EventBridge::connection() const
{
    return d->connection;
}

bool EventBridge::isConnected() const
{
    return d->connected;
}

bool EventBridge::isForwarding() const
{
    return d->forwarding;
}

quint64 EventBridge::sentCount() const
{
    return d->sent;
}

quint64 EventBridge::deliveredCount() const
{
    return d->delivered;
}

quint64 EventBridge::refusedCount() const
{
    return d->rules.refusedCount();
}

QList<uint> EventBridge::allowedUsers() const
{
    return d->rules.allowedUsers();
}

void EventBridge::setAllowedUsers(const QList<uint> &users)
{
    d->rules.setAllowedUsers(users);
}

int EventBridge::mintLimit() const
{
    return d->rules.mintLimit();
}

void EventBridge::setMintLimit(int limit)
{
    d->rules.setReceiving(d->options.testFlag(ReceiveAllNames), d->options.testFlag(MintReceivedNames), limit);
}

int EventBridge::mintedCount() const
{
    return d->rules.mintedCount();
}

QString EventBridge::interfaceName()
{
    return DBusWire::interface;
}

QString EventBridge::objectPath()
{
    return DBusWire::path;
}

void EventBridge::customEvent(QEvent *event)
{
    const QString name = d->rules.nameOf(event->type());
    bool forwarded = false;
    if (!name.isNull() && d->rules.sends(event, &forwarded)) {
        d->send(event->type(), name, *event);
    }
}

#include "eventbridge.moc"
