/*
    CorvaneEventMqtt: events between machines, through an MQTT broker.

    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTMQTT_MQTTBRIDGE_H
#define CORVANEEVENTMQTT_MQTTBRIDGE_H

#include <corvaneeventmqtt_export.h>

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * @file mqttbridge.h
 * @brief MqttBridge, which carries chosen event types to other machines
 * through an MQTT broker, by name, and delivers theirs. Included as
 * <CorvaneEventMqtt/MqttBridge>.
 */

class MqttBridgePrivate;

/**
 * @brief Carries events of chosen types between the processes that share
 * an MQTT broker (MQTT 5, or 3.1.1).
 *
 * A bridge registers itself with EventHelper for the types it carries. It
 * publishes each event of those types to the topic "<topicPrefix>/<name>"
 * (see setTopicPrefix()), its payload the event in CBOR: the name and the
 * arguments in order, each with its name and a value of the types the
 * D-Bus bridge carries. It subscribes to "<prefix>/<name>" for each prefix
 * of setSubscriptionPrefixes() (which may hold "+" levels) and each name it
 * carries, or "<prefix>/+" with ReceiveAllNames, and delivers what arrives
 * to the listeners registered here for that name's type, from the thread
 * it lives in.
 *
 * The rules are those of the D-Bus bridge: only carried types are
 * delivered; a payload that is not the bridge's form, too large, or past
 * the limits is refused whole; what this process published comes back and
 * is dropped; no bridge sends on what a bridge delivers (unless the
 * process is a gateway, below); of several bridges of one process on one
 * broker, one sends and one delivers each event.
 * Every refusal is counted, emitted as eventRefused() and warned of in the
 * logging category "corvane.events.mqtt", at most ten times in ten seconds
 * per topic prefix.
 *
 * libmosquitto does the protocol, in the bridge's thread, driven by the
 * Qt event loop. The bridge reconnects after a loss, waiting longer each
 * time, and keeps what is sent meanwhile, within setOutgoingLimits().
 *
 * A gateway: a bridge made with Forward also publishes what a D-Bus
 * EventBridge of this process made with Forward delivers, while that
 * bridge is forwarding (EventBridge::isForwarding(): one per bus is), and
 * that bridge sends on its bus what this one delivers. Nothing loops: a
 * forwarded event crosses from a bus to the broker, or from the broker to
 * a bus, once; each payload carries the process that published it and
 * how many gateways it passed, and one that passed more than 8 is refused.
 *
 * @since 1.8; Forward since 1.9
 */
class CORVANEEVENTMQTT_EXPORT MqttBridge : public QObject
{
    Q_OBJECT
    /// Whether the bridge is connected to its broker; see isConnected().
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    /// Whether it forwards between a bus and the broker; see isForwarding().
    Q_PROPERTY(bool forwarding READ isForwarding CONSTANT)

public:
    /// How a bridge treats names that arrive, and whether it receives.
    enum Option {
        /// Deliver only the events of the types the bridge carries.
        NoOptions = 0x0,
        /// With ReceiveAllNames: enter a name that arrives and is not in
        /// the name table, up to mintLimit() names, and deliver the event.
        MintReceivedNames = 0x1,
        /// Subscribe to nothing, only publish.
        SendOnly = 0x2,
        /// Subscribe to every name under the prefixes ("<prefix>/+") and
        /// deliver the events of every name the name table holds.
        ReceiveAllNames = 0x4,
        /// Be one side of a gateway: publish what a D-Bus bridge of the
        /// process made with Forward delivers, and have it send on its bus
        /// what this bridge delivers (since 1.9).
        Forward = 0x8,
    };
    /// Options, or-ed together.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    /// Which way a refused event was going.
    enum Direction {
        /// An event of this process, not published.
        Outgoing,
        /// A message from the broker, not delivered.
        Incoming,
    };
    Q_ENUM(Direction)

    /**
     * A bridge for the events of @p names, each entered in the name table
     * where it is new. A name that cannot be a topic level (empty, or with
     * "/", "+", "#" or a NUL) is left out with a warning. It connects once
     * connectToBroker() is called; until then what it is sent waits.
     * @param names the names of the events published and delivered
     * @param options how arriving names are treated, and whether it receives
     * @param parent the QObject parent
     */
    explicit MqttBridge(const QStringList &names, Options options = NoOptions, QObject *parent = nullptr);

    /**
     * A bridge for @p types; a type without a name is left out with a warning.
     * @param types the event types published and delivered
     * @param options how arriving names are treated, and whether it receives
     * @param parent the QObject parent
     */
    explicit MqttBridge(const QList<QEvent::Type> &types, Options options = NoOptions, QObject *parent = nullptr);

    /// Says "offline" on the status topic, disconnects and unregisters.
    ~MqttBridge() override;

    /// @return the event types the bridge carries, in the order given, each once
    QList<QEvent::Type> types() const;
    /// @return the options the bridge was made with
    Options options() const;
    /// @return whether it was made with Forward (since 1.9)
    bool isForwarding() const;

    /**
     * @name Settings
     * Read by connectToBroker(), and by each connection after it; the
     * per-name ones count from the next event on.
     * @{
     */
    /**
     * The broker to connect to.
     * @param host its name or address: "localhost" unless set
     * @param port its port: 1883 unless set (8883 is TLS's usual one)
     */
    void setBroker(const QString &host, quint16 port);
    /// @return the broker's host
    QString host() const;
    /// @return the broker's port
    quint16 port() const;
    /**
     * @param clientId the client identifier; empty (the default) lets the
     *        broker choose one, and then the session cannot be persistent
     */
    void setClientId(const QString &clientId);
    /**
     * @param persistent whether the broker keeps the bridge's session while
     *        it is away (false by default), so that it gets the QoS 1 events
     *        it missed on its return; needs a client identifier
     */
    void setPersistentSession(bool persistent);
    /// @param prefix the prefix published under, "<prefix>/<name>": "corvane/events" by default
    void setTopicPrefix(const QString &prefix);
    /// @return the prefix published under
    QString topicPrefix() const;
    /// @param prefixes the prefixes subscribed under, "+" levels allowed; the topic prefix alone by default
    void setSubscriptionPrefixes(const QStringList &prefixes);
    /// @return the prefixes subscribed under
    QStringList subscriptionPrefixes() const;
    /**
     * @param topic a topic on which the bridge keeps "online" (retained)
     *        while it is connected, and which the broker sets to "offline"
     *        when the connection is lost (its Last Will) or the bridge goes;
     *        empty, the default, for none
     */
    void setStatusTopic(const QString &topic);
    /// @return the status topic, or an empty string
    QString statusTopic() const;
    /**
     * @param name an event name
     * @param qos the quality of service it is published and subscribed
     *        with: 0 (the default), 1 or 2
     */
    void setQualityOfService(const QString &name, int qos);
    /**
     * @param name an event name
     * @return its quality of service
     */
    int qualityOfService(const QString &name) const;
    /**
     * @param name an event name
     * @param retained whether the broker keeps its last event for those
     *        that subscribe later; false by default
     */
    void setRetained(const QString &name, bool retained);
    /**
     * @param name an event name
     * @return whether its events are retained
     */
    bool isRetained(const QString &name) const;
    /**
     * @param name an event name
     * @param seconds how long the broker keeps its events for a subscriber
     *        that is away (MQTT 5's message expiry); 0, the default, for as
     *        long as the broker keeps them. MQTT 3.1.1 has none.
     */
    void setMessageExpiry(const QString &name, quint32 seconds);
    /// @param version 5 (the default) for MQTT 5, 4 for MQTT 3.1.1
    void setProtocolVersion(int version);
    /**
     * The user name and password given to the broker. Unset, they are read
     * from the environment variables CORVANEEVENT_MQTT_USERNAME and
     * CORVANEEVENT_MQTT_PASSWORD, or from the file that
     * CORVANEEVENT_MQTT_CREDENTIALS names. Never logged.
     * @param userName the user name
     * @param password the password
     */
    void setCredentials(const QString &userName, const QString &password);
    /**
     * Reads the user name and the password from a file.
     * @param path the file: its first line the user name, its second the password
     * @return false, with a warning, where it cannot be read
     */
    bool setCredentialsFile(const QString &path);
    /**
     * Connects with TLS.
     * @param caFile the certificates the broker's must be signed by
     * @param certFile the client certificate to show, if any
     * @param keyFile its key
     */
    void setTls(const QString &caFile, const QString &certFile = QString(), const QString &keyFile = QString());
    /**
     * @param allowed whether a connection without TLS to a broker on another
     *        machine is allowed; false by default, so that events and
     *        passwords do not cross a network in the clear unless the
     *        application says so
     */
    void setPlainTextAllowed(bool allowed);
    /**
     * What may wait while the bridge is not connected; what does not fit is refused.
     * @param events how many events: 10,000 by default
     * @param bytes how many bytes of payload: 16 MiB by default
     */
    void setOutgoingLimits(int events, qint64 bytes);
    /// @param bytes the largest payload received; 1 MiB by default, a larger one is refused
    void setMaxPayloadSize(int bytes);
    /// @return the largest payload received
    int maxPayloadSize() const;
    /**
     * @param firstMs the first wait before reconnecting: 500 ms by default
     * @param longestMs the longest, which the wait doubles up to: 30 s by default
     */
    void setReconnectDelays(int firstMs, int longestMs);
    /// @param limit how many names the bridge may enter for arriving events: 32 by default
    void setMintLimit(int limit);
    /// @return how many names the bridge may enter for arriving events
    int mintLimit() const;
    /// @}

    /**
     * Connects to the broker, without waiting: connectedChanged(true)
     * follows once it has taken the bridge, and the bridge reconnects
     * after a loss until disconnectFromBroker().
     * @return false, with a warning, where the settings forbid it (plain
     * text to another machine, TLS files that cannot be used)
     */
    bool connectToBroker();
    /// Says "offline" on the status topic and disconnects; no reconnecting follows.
    void disconnectFromBroker();

    /// @return whether the broker has taken the bridge and the connection holds
    bool isConnected() const;
    /**
     * @return whether the broker has answered every subscription of this
     * connection: from then on what others publish reaches the bridge
     * (false for a SendOnly bridge)
     */
    bool isSubscribed() const;
    /// @return how many events the bridge has published
    quint64 sentCount() const;
    /**
     * @return how many messages the broker has acknowledged (quality of
     * service 1 and 2), or the bridge has written to it (0), status
     * messages included
     */
    quint64 acknowledgedCount() const;
    /// @return how many events wait to be published
    int queuedCount() const;
    /// @return how many arriving events the bridge has delivered in this process
    quint64 deliveredCount() const;
    /// @return how many events it has refused, either way (see eventRefused())
    quint64 refusedCount() const;
    /// @return how many names the bridge has entered for arriving events
    int mintedCount() const;

Q_SIGNALS:
    /// @param connected whether the broker took the bridge (true), or the connection was lost or closed (false)
    void connectedChanged(bool connected);
    /// The broker has answered every subscription of the connection; see isSubscribed().
    void subscribed();
    /**
     * An event was not published, or an arriving one not delivered.
     * @param direction Outgoing or Incoming
     * @param name the event's name; may be empty
     * @param reason why
     */
    void eventRefused(MqttBridge::Direction direction, const QString &name, const QString &reason);

protected:
    /**
     * Publishes the events of the carried types; an event a bridge is
     * delivering is not published again.
     * @param event the event received
     */
    void customEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(MqttBridge)
    friend class MqttBridgePrivate;
    const std::unique_ptr<MqttBridgePrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MqttBridge::Options)

#endif // CORVANEEVENTMQTT_MQTTBRIDGE_H
