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
 * Every bridge on the bus receives it, looks the name up in its own name
 * table (CorvaneEvent::getEventId()), builds a CorvaneEvent with the same
 * arguments and sends it, in its own thread's event loop, to the listeners
 * registered there for that type, from a copy of the list. A name the
 * process does not know is entered in its table only where the bridge was
 * made with MintReceivedNames; otherwise the event is not delivered.
 *
 * No echoes and no loops: an event a bridge delivered is sent on by no
 * bridge of that process, and a bridge delivers nothing sent from its own
 * process. Of several bridges of one process on one bus, on one connection
 * or on several, the oldest delivers what arrives, once. Events from one sender arrive
 * in the order it sent them.
 *
 * An event with an argument that cannot cross (see the README's table) is
 * not sent at all, and an arriving message that is not an event of this
 * form, or whose values cannot become QVariants, is not delivered at all:
 * either is reported as a warning in the logging category
 * "corvane.events.dbus", with eventRefused() and in refusedCount(). Other
 * events go on.
 *
 * A bridge belongs to the thread it was made in, as the registry's calls
 * do: events are sent to it and delivered by it there.
 */
class CORVANEEVENTDBUS_EXPORT EventBridge : public QObject
{
    Q_OBJECT
    /// Whether the bridge's connection is still open; see isConnected().
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)

public:
    /// How a bridge treats names that arrive.
    enum Option {
        /// Deliver only the events whose names the name table holds.
        NoOptions = 0x0,
        /// Enter a name that arrives and is not in the name table
        /// (CorvaneEvent::createDynamicEvent()), and deliver the event.
        MintReceivedNames = 0x1,
        /// Receive nothing, only send. The bus hands every event to every
        /// bridge that receives, the sender's own too, which then reads
        /// and drops it: a process that only publishes saves that.
        SendOnly = 0x2,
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
     * does not hold is entered (CorvaneEvent::createDynamicEvent()); one
     * that cannot be entered is left out, with a warning.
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

    /// @return how many events the bridge has sent on the bus
    quint64 sentCount() const;

    /// @return how many arriving events the bridge has delivered in this process
    quint64 deliveredCount() const;

    /// @return how many events it has refused, either way (see eventRefused())
    quint64 refusedCount() const;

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
