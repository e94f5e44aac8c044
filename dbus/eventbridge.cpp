/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "eventbridge.h"

#include "dbusmessage_p.h"

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QDBusError>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QVarLengthArray>

#include <utility>

// Carries events between this process and D-Bus in both directions. The constructors pass each
// type to carry(), which registers the bridge as its listener, and then call start(), which
// subscribes to the bus and enters the bridge in a table shared by the process. Outgoing events
// reach customEvent() and leave through send(). Incoming messages reach receive(), which rebuilds
// the event and hands it to the registered listeners. The table, guarded by its mutex, picks one
// bridge per bus to deliver, and the thread's `delivering` pointer keeps a received event from
// being sent out again.
Q_LOGGING_CATEGORY(lcBridge, "corvane.events.dbus")

namespace
{
// The bridges of this process, by the bus they are on, oldest first, and
// the unique names of their connections: a message from any of these names
// was sent from this process, and of several bridges on one bus (on one
// connection or on several) the oldest delivers.
struct Bridges {
    // The flag is static, so stop() can still read it once the table itself is gone.
    ~Bridges() { destroyed = true; }
    QMutex mutex;
    // start() appends, so the first entry is the oldest bridge. SendOnly bridges are not entered,
    // and stop() removes a list that becomes empty.
    QHash<QString, QVector<const EventBridgePrivate *>> byBus;
    // Counted, because several bridges can share a connection: with two on ":1.5" the count is 2,
    // and the name stays known until both have stopped.
    QHash<QString, int> uniqueNames;
    // Set at the program's exit, for bridges that outlive the table.
    static inline bool destroyed = false;
};

Bridges &bridges()
{
    static Bridges table;
    return table;
}

// The event a bridge of this thread is delivering, which no bridge sends
// back out.
thread_local const QEvent *delivering = nullptr;

// The D-Bus client library raises this signal inside the process when a connection closes; it does
// not come over the bus.
const QString localPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString localInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString disconnectedMember = QStringLiteral("Disconnected");
} // namespace

// The working half of EventBridge. It is a QObject of its own because QtDBus delivers messages to
// slots, found by the names given to SLOT().
class EventBridgePrivate : public QObject
{
    Q_OBJECT
public:
    EventBridgePrivate(EventBridge *bridge, QDBusConnection connection, EventBridge::Options options)
        : q(bridge)
        , connection(std::move(connection))
        , options(options)
    {
    }

    void carry(QEvent::Type type);
    void start();
    void stop();
    void send(const QEvent &event, const QString &name);
    void refuse(EventBridge::Direction direction, const QString &name, const QString &reason);
    bool mayDeliverFrom(const QString &sender) const;

public Q_SLOTS:
    void receive(const QDBusMessage &message);
    void disconnected();

public:
    EventBridge *const q;
    QDBusConnection connection;
    const EventBridge::Options options;
    QList<QEvent::Type> types;
    QStringList names; // of the types, in the same order
    QString uniqueName;
    // Key into the table of bridges. It stays empty for a SendOnly bridge, from which stop() knows
    // that receive() was not connected.
    QString bus;
    // Stays true after the connection closes, unlike `connected`, so that stop() still takes the
    // bridge out of the table.
    bool started = false;
    bool connected = false;
    quint64 sent = 0;
    quint64 delivered = 0;
    quint64 refused = 0;
};

// Accepts a type for sending. `types` and `names` grow together, since customEvent() uses an index
// into one to read the other. A duplicate is skipped, so the bridge is registered once for each
// type.
void EventBridgePrivate::carry(QEvent::Type type)
{
    if (types.contains(type)) {
        return;
    }
    const QString name = CorvaneEvent::getEventName(type);
    QString error;
    if (name.isEmpty()) {
        qCWarning(lcBridge, "EventBridge: event type %d has no name, so it cannot be carried", int(type));
        return;
    }
    if (!Wire::checkText(name, &error)) {
        qCWarning(lcBridge, "EventBridge: event type %d cannot be carried: its name: %s", int(type), qUtf8Printable(error));
        return;
    }
    types.append(type);
    names.append(name);
    // Registers the public object, whose customEvent() receives the events. Its destructor undoes
    // this from `types`, so a type must not be listed without being registered.
    EventHelper::GetInstance()->RegisterListener(q, type);
}

void EventBridgePrivate::start()
{
    DBusWire::registerTypes();
    qRegisterMetaType<EventBridge::Direction>();
    // With a closed connection the bridge stays registered as a listener, and send() refuses and
    // counts each event it is given.
    connected = connection.isConnected();
    if (!connected) {
        qCWarning(lcBridge, "EventBridge: the connection \"%s\" is not open; nothing will be sent or received",
                  qUtf8Printable(connection.name()));
        return;
    }
    started = true;
    uniqueName = connection.baseService();
    const bool receiving = !options.testFlag(EventBridge::SendOnly);
    if (receiving) {
        // A bus is known by its id; a connection to a peer, which has none,
        // by the connection's name.
        const QDBusMessage id = connection.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        // The call waits for the reply. Two connections to one bus get the same id and so share a
        // list; without a valid reply the key is "peer:" and the connection's name.
        bus = id.type() == QDBusMessage::ReplyMessage ? id.arguments().value(0).toString() : QStringLiteral("peer:") + connection.name();
        // The empty service and path match signals from every sender and object, including this
        // process's own, which mayDeliverFrom() filters out later.
        connection.connect(QString(), QString(), DBusWire::interface, DBusWire::member, this, SLOT(receive(QDBusMessage)));
    }
    {
        QMutexLocker lock(&bridges().mutex);
        if (receiving) {
            bridges().byBus[bus].append(this);
        }
        // A connection to a peer has no name, nor have its messages.
        if (!uniqueName.isEmpty()) {
            ++bridges().uniqueNames[uniqueName];
        }
    }
    // Connected for SendOnly bridges too, since send() relies on `connected`.
    connection.connect(QString(), localPath, localInterface, disconnectedMember, this, SLOT(disconnected()));
}

void EventBridgePrivate::stop()
{
    if (!started) {
        return;
    }
    if (!bus.isEmpty()) {
        connection.disconnect(QString(), QString(), DBusWire::interface, DBusWire::member, this, SLOT(receive(QDBusMessage)));
    }
    connection.disconnect(QString(), localPath, localInterface, disconnectedMember, this, SLOT(disconnected()));
    // At program exit the static table can be destroyed before the last bridge. Its mutex must not
    // be touched then, so this test comes before the lock.
    if (Bridges::destroyed) {
        return;
    }
    QMutexLocker lock(&bridges().mutex);
    const auto receivers = bridges().byBus.find(bus);
    if (receivers != bridges().byBus.end()) {
        // Removing the oldest bridge hands delivery to the next: from [A, B], once A stops, B is
        // first.
        receivers->removeOne(this);
        if (receivers->isEmpty()) {
            bridges().byBus.erase(receivers);
        }
    }
    if (!uniqueName.isEmpty() && --bridges().uniqueNames[uniqueName] == 0) {
        bridges().uniqueNames.remove(uniqueName);
    }
}

// The count is raised before the signal, so a slot that reads refusedCount() sees this refusal
// included.
void EventBridgePrivate::refuse(EventBridge::Direction direction, const QString &name, const QString &reason)
{
    ++refused;
    qCWarning(lcBridge, "EventBridge: %s event \"%s\" refused: %s", direction == EventBridge::Outgoing ? "outgoing" : "incoming",
              qUtf8Printable(name), qUtf8Printable(reason));
    Q_EMIT q->eventRefused(direction, name, reason);
}

void EventBridgePrivate::send(const QEvent &event, const QString &name)
{
    Wire::Event wire;
    QString error;
    if (!connected) {
        refuse(EventBridge::Outgoing, name, QStringLiteral("the bus connection is closed"));
    } else if (!Wire::fromEvent(event, name, &wire, &error)) {
        refuse(EventBridge::Outgoing, name, error);
    } else if (connection.send(DBusWire::toMessage(wire))) {
        // Counts messages the connection accepted for sending, which does not mean that anyone
        // received them.
        ++sent;
    } else {
        refuse(EventBridge::Outgoing, wire.name, QStringLiteral("the bus did not take it: ") + connection.lastError().message());
        // A failed send can be the first sign of a closed connection. disconnected() acts only
        // once, so the bus's own signal arriving later does not announce the change again.
        if (!connection.isConnected()) {
            disconnected();
        }
    }
}

// With bridges A and B on one bus, in that order, a message from an outside name passes for A
// alone. One sent from this process passes for neither. Peer connections have empty names, which
// start() does not enter, so their messages are not taken for local ones.
bool EventBridgePrivate::mayDeliverFrom(const QString &sender) const
{
    QMutexLocker lock(&bridges().mutex);
    return !bridges().uniqueNames.contains(sender) && bridges().byBus.value(bus).value(0) == this;
}

void EventBridgePrivate::receive(const QDBusMessage &message)
{
    if (!connected || !mayDeliverFrom(message.service())) {
        return;
    }
    Wire::Event wire;
    QString error;
    if (!DBusWire::fromMessage(message, &wire, &error)) {
        // The message may have failed on its signature, so the first argument may be absent or no
        // string. value(0) copes with both, and the refusal then carries an empty name.
        const QVariant name = message.arguments().value(0);
        refuse(EventBridge::Incoming, name.userType() == QMetaType::QString ? name.toString() : QString(),
               error + QStringLiteral(", from ") + message.service());
        return;
    }
    int type = CorvaneEvent::getEventId(wire.name);
    if (type == 0 && options.testFlag(EventBridge::MintReceivedNames)) {
        type = CorvaneEvent::createDynamicEvent(wire.name);
    }
    // Reached with 0 for an unknown name without MintReceivedNames, and also where minting gave no
    // type. This is no refusal: the count stays as it is and no signal is sent.
    if (type == 0) {
        qCDebug(lcBridge, "EventBridge: event \"%s\" is not known here; not delivered", qUtf8Printable(wire.name));
        return;
    }
    QList<CorvaneEventArg> arguments;
    arguments.reserve(wire.arguments.size());
    for (Wire::Argument &argument : wire.arguments) {
        arguments.append(CorvaneEventArg(std::move(argument.name), std::move(argument.value)));
    }
    CorvaneEvent event(QEvent::Type(type), std::move(arguments));

    // From a copy of the list, as every sender does; a listener that an
    // earlier one's handler destroyed is skipped rather than reached.
    const QVector<QObject *> listeners = EventHelper::GetInstance()->GetListeners(QEvent::Type(type));
    QVarLengthArray<QPointer<QObject>, 16> alive;
    for (QObject *listener : listeners) {
        // The bridge itself is a listener for the types it carries, so it is left out here.
        if (listener != q) {
            alive.append(listener);
        }
    }
    // Saved because a handler may run an event loop in which another message arrives. The inner
    // delivery sets its own event and then puts this one back, so the outer event is still
    // recognised for the listeners that remain.
    const QEvent *const outer = delivering;
    // Other bridges may be among the listeners. Their customEvent() compares against this pointer
    // and does not pass the event on to their bus.
    delivering = &event;
    for (const QPointer<QObject> &listener : alive) {
        if (listener) {
            QCoreApplication::sendEvent(listener, &event);
        }
    }
    delivering = outer;
    // Counts events, not listeners: one event handed to ten listeners adds 1, and so does one that
    // nobody listens for.
    ++delivered;
}

void EventBridgePrivate::disconnected()
{
    if (!connected) {
        return;
    }
    connected = false;
    qCWarning(lcBridge, "EventBridge: the connection \"%s\" closed; nothing more is sent or received",
              qUtf8Printable(connection.name()));
    Q_EMIT q->connectedChanged(false);
}

// The types limit only what is sent. receive() delivers a name that resolves to a type here,
// whether or not it is in this list.
EventBridge::EventBridge(const QDBusConnection &connection, const QList<QEvent::Type> &types, Options options, QObject *parent)
    : QObject(parent)
    , d(new EventBridgePrivate(this, connection, options))
{
    for (QEvent::Type type : types) {
        d->carry(type);
    }
    d->start();
}

EventBridge::EventBridge(const QDBusConnection &connection, const QStringList &names, Options options, QObject *parent)
    : QObject(parent)
    , d(new EventBridgePrivate(this, connection, options))
{
    for (const QString &name : names) {
        const int type = CorvaneEvent::createDynamicEvent(name);
        // 0 means the name got no type. It is left out with a warning and the other names are
        // still carried.
        if (type == 0) {
            qCWarning(lcBridge, "EventBridge: the name \"%s\" cannot be entered in the name table, so it is not carried",
                      qUtf8Printable(name));
        } else {
            d->carry(QEvent::Type(type));
        }
    }
    d->start();
}

EventBridge::~EventBridge()
{
    // Stops first, so the subscriptions and the table entry are gone before the listener
    // registrations are removed.
    d->stop();
    EventHelper *registry = EventHelper::GetInstance();
    for (QEvent::Type type : std::as_const(d->types)) {
        registry->UnregisterListener(this, type);
    }
}

QList<QEvent::Type> EventBridge::types() const
{
    // Holds only the types carry() accepted, so it can be shorter than the list given to the
    // constructor.
    return d->types;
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
    return d->refused;
}

QString EventBridge::interfaceName()
{
    return DBusWire::interface;
}

QString EventBridge::objectPath()
{
    return DBusWire::path;
}

// Qt calls this for events of type QEvent::User and above. The test is on the event object, not
// its type: a new event of the same type that a handler sends during a delivery still goes out.
void EventBridge::customEvent(QEvent *event)
{
    const int carried = d->types.indexOf(event->type());
    if (event != delivering && carried >= 0) {
        d->send(*event, d->names.at(carried));
    }
}

#include "eventbridge.moc"
