/*
    CorvaneEventDBus: events between processes, over D-Bus.

    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTDBUS_EVENTBRIDGE_H
#define CORVANEEVENTDBUS_EVENTBRIDGE_H

#include <corvaneeventdbus_export.h>

#include <QDBusConnection>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

/**
 * @file eventbridge.h
 * @brief EventBridge, which carries chosen event types to the other
 * processes on a D-Bus bus, by name, and delivers theirs. Included as
 * <CorvaneEventDBus/EventBridge>.
 */

class EventBridgePrivate;

/**
 * @brief Carries events of chosen types between the processes on one bus.
 *
 * A bridge registers itself with EventHelper for the types it carries. Each
 * event it receives of those types (a CorvaneEvent, or a plain QEvent,
 * which goes without arguments) it sends on its bus as one signal
 * "Event" of the interface "org.corvaneevent.Bridge1": the type's name and
 * the arguments in order, each with its name. Event type numbers differ
 * between processes; names do not.
 *
 * Every bridge on the bus receives it. A bridge delivers only the types it
 * carries, unless it was made with ReceiveAllNames, and only what users it
 * allows sent (allowedUsers(): by default its own user and root; the bus
 * is asked once per sender). It builds a CorvaneEvent with the same
 * arguments and sends it, in its own thread's event loop, to the listeners
 * registered there for that type, from a copy of the list, skipping those
 * destroyed meanwhile.
 *
 * No echoes and no loops: an event a bridge delivered is sent on by no
 * bridge of that process, and a bridge delivers nothing sent from its own
 * process. Of several bridges of one process on one bus, on one connection
 * or on several, the oldest that carries a type sends each event of it,
 * and the oldest receiving bridge that carries it (or takes every name)
 * delivers what arrives of it, each once. Events
 * from one sender arrive in the order it sent them. Until a bridge knows
 * its bus (one round trip, never waited for), it holds what it would send
 * or deliver, and sends and delivers it in order then.
 *
 * An event with an argument that cannot cross (see docs/dbus.md) is not
 * sent at all. An arriving event is not delivered at all where its message
 * is not an event of this form or holds values that cannot become
 * QVariants, where its name is not one the bridge delivers, or where its
 * sender's user is not allowed or cannot be known. Each of these is a
 * refusal: counted in refusedCount(), emitted as eventRefused() and warned
 * of in the logging category "corvane.events.dbus" (at most 10 warnings per
 * sender in 10 seconds; the number left out is said with the next). Other
 * events go on.
 *
 * A bridge belongs to the thread it lives in, as the registry's calls do:
 * events are sent to it and delivered by it there. moveToThread() moves
 * its delivery with it.
 *
 * A gateway: a bridge made with Forward asks its bus for the name
 * "org.corvaneevent.Gateway", and while it holds it (isForwarding()) it
 * sends on its bus what an MqttBridge of this process made with Forward
 * delivers, and that bridge publishes what this one delivers. The bus
 * gives the name to one connection at a time and queues the others, which
 * take over when the holder goes, so that one process per bus forwards
 * and nothing can come back round to the broker. A connection to a peer
 * has no bus to ask, and never forwards.
 *
 * @since 1.6; the sender check, ReceiveAllNames and the mint limit since
 * 1.7; Forward since 1.9
 */
class CORVANEEVENTDBUS_EXPORT EventBridge : public QObject
{
    Q_OBJECT
    /// Whether the bridge's connection is still open; see isConnected().
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    /// Whether it is its bus's gateway; see isForwarding().
    Q_PROPERTY(bool forwarding READ isForwarding NOTIFY forwardingChanged)

public:
    /// How a bridge treats names that arrive.
    enum Option {
        /// Deliver only the events of the types the bridge carries.
        NoOptions = 0x0,
        /// With ReceiveAllNames: enter a name that arrives and is not in
        /// the name table (CorvaneEvent::createDynamicEvent()), up to
        /// mintLimit() names, and deliver the event. Alone it enters nothing.
        MintReceivedNames = 0x1,
        /// Receive nothing, only send. The bus hands every event to every
        /// bridge that receives, the sender's own too, which then reads
        /// and drops it: a process that only publishes saves that.
        SendOnly = 0x2,
        /// Deliver the events of every name the name table holds, not only
        /// those of the carried types (since 1.7).
        ReceiveAllNames = 0x4,
        /// Be one side of a gateway between the bus and an MQTT broker,
        /// while the bus gives the bridge its gateway name (since 1.9).
        Forward = 0x8,
    };
    /// Options, or-ed together.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    /// Which way a refused event was going.
    enum Direction {
        /// An event of this process, not sent.
        Outgoing,
        /// A message from the bus, not delivered.
        Incoming,
    };
    Q_ENUM(Direction)

    /**
     * Creates a bridge on @p connection that carries the event types
     * @p types. A type without a name in the name table cannot be carried:
     * it is left out, with a warning.
     * @param connection the bus connection (QDBusConnection::sessionBus(),
     * systemBus(), one of connectToBus(), or a connection to a peer without
     * a bus, of connectToPeer() or QDBusServer); the bridge keeps a copy
     * @param types the event types sent on the bus
     * @param options how arriving names are treated
     * @param parent the QObject parent
     */
    EventBridge(const QDBusConnection &connection, const QList<QEvent::Type> &types,
                Options options = NoOptions, QObject *parent = nullptr);

    /**
     * As the constructor above, for a braced list of types, such as
     * `{CorvaneEvent::alarmEvent}`, which would otherwise be ambiguous
     * on Qt 6.
     * @param connection the bus connection; the bridge keeps a copy
     * @param types the event types sent on the bus
     * @param options how arriving names are treated
     * @param parent the QObject parent
     */
    EventBridge(const QDBusConnection &connection, std::initializer_list<QEvent::Type> types,
                Options options = NoOptions, QObject *parent = nullptr)
        : EventBridge(connection, QList<QEvent::Type>(types), options, parent)
    {
    }

    /**
     * As the other constructors, for types given by name. A name the table
     * holds is carried even where the table is full; one it does not hold
     * is entered (CorvaneEvent::createDynamicEvent()), and one that cannot
     * be entered is left out, with a warning.
     * @param connection the bus connection; the bridge keeps a copy
     * @param names the names of the event types sent on the bus
     * @param options how arriving names are treated
     * @param parent the QObject parent
     */
    EventBridge(const QDBusConnection &connection, const QStringList &names,
                Options options = NoOptions, QObject *parent = nullptr);

    /// Unregisters the bridge from every type it carries.
    ~EventBridge() override;

    /// @return the event types the bridge carries, in the order given, each once
    QList<QEvent::Type> types() const;

    /// @return the options the bridge was made with
    Options options() const;

    /// @return the connection the bridge sends and receives on
    QDBusConnection connection() const;

    /**
     * @return whether the connection is open: false once the bus has gone
     * (its daemon stopped, say), after which nothing is sent or received;
     * a connection does not come back, so a new bridge on a new connection
     * is needed
     */
    bool isConnected() const;

    /**
     * @return whether the bridge, made with Forward, holds the name
     * "org.corvaneevent.Gateway" on its bus and so forwards; false without
     * Forward, on a connection to a peer, and until the bus has answered
     * (since 1.9)
     */
    bool isForwarding() const;

    /// @return how many events the bridge has sent on the bus
    quint64 sentCount() const;

    /// @return how many arriving events the bridge has delivered in this process
    quint64 deliveredCount() const;

    /// @return how many events it has refused, either way (see eventRefused())
    quint64 refusedCount() const;

    /**
     * @return the Unix user ids whose events the bridge delivers: by
     * default its own user's and root's (since 1.7)
     */
    QList<uint> allowedUsers() const;

    /**
     * Delivers only the events of senders whose user is in @p users; an
     * empty list refuses everyone. The bus is asked for each sender's user
     * once; a connection to a peer has no senders to ask for, and is
     * taken as its peer authenticated itself (since 1.7).
     * @param users the Unix user ids
     */
    void setAllowedUsers(const QList<uint> &users);

    /**
     * @return how many names new to the name table the bridge enters for
     * arriving events, with ReceiveAllNames and MintReceivedNames: 32
     * unless set (since 1.7)
     */
    int mintLimit() const;

    /**
     * Sets mintLimit(); a negative limit is 0.
     * @param limit how many names the bridge may enter (since 1.7)
     */
    void setMintLimit(int limit);

    /// @return how many names the bridge has entered for arriving events (since 1.7)
    int mintedCount() const;

    /// @return the D-Bus interface of the signal: "org.corvaneevent.Bridge1"
    static QString interfaceName();

    /// @return the D-Bus object path the bridge sends from: "/org/corvaneevent/Bridge"
    static QString objectPath();

Q_SIGNALS:
    /**
     * Emitted when the connection closes.
     * @param connected whether it is open: always false, as it does not
     * come back
     */
    void connectedChanged(bool connected);

    /**
     * Emitted when the bus gives the bridge its gateway name, or takes it
     * back (since 1.9).
     * @param forwarding isForwarding()
     */
    void forwardingChanged(bool forwarding);

    /**
     * Emitted for each event not sent or not delivered, after its warning.
     * @param direction which way it was going
     * @param name the event's name (empty where a message had none)
     * @param reason why, as in the warning
     */
    void eventRefused(EventBridge::Direction direction, const QString &name, const QString &reason);

protected:
    /**
     * Sends the events of the carried types on the bus; an event a bridge
     * is delivering is not sent again.
     * @param event the event received
     */
    void customEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(EventBridge)
    friend class EventBridgePrivate;
    const std::unique_ptr<EventBridgePrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EventBridge::Options)

#endif // CORVANEEVENTDBUS_EVENTBRIDGE_H
