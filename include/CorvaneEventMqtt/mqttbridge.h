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
 * is dropped; no bridge sends on what a bridge delivers; of several bridges
 * of one process on one broker, one sends and one delivers each event.
 * Every refusal is counted, emitted as eventRefused() and warned of in the
 * logging category "corvane.events.mqtt", at most ten times in ten seconds
 * per topic prefix.
 *
 * libmosquitto does the protocol, in the bridge's thread, driven by the
 * Qt event loop. The bridge reconnects after a loss, waiting longer each
 * time, and keeps what is sent meanwhile, within setOutgoingLimits().
 *
 * @since 1.8
 */
class CORVANEEVENTMQTT_EXPORT MqttBridge : public QObject
{
    Q_OBJECT
    /// Whether the bridge is connected to its broker; see isConnected().
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)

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
     * connectToBroker() is called.
     */
    explicit MqttBridge(const QStringList &names, Options options = NoOptions, QObject *parent = nullptr);

    /// A bridge for @p types; a type without a name is left out with a warning.
    explicit MqttBridge(const QList<QEvent::Type> &types, Options options = NoOptions, QObject *parent = nullptr);

    /// Says "offline" on the status topic, disconnects and unregisters.
    ~MqttBridge() override;

    /// @return the event types the bridge carries, in the order given, each once
    QList<QEvent::Type> types() const;
    /// @return the options the bridge was made with
    Options options() const;

    /**
     * @name Settings
     * Read by connectToBroker(); changed later, they count from the next
     * connection on, except the per-name ones, which count at once.
     * @{
     */
    /// The broker: "localhost" and 1883 unless set (8883 is TLS's usual port).
    void setBroker(const QString &host, quint16 port);
    QString host() const;
    quint16 port() const;
    /**
     * The client identifier; empty (the default) lets the broker choose
     * one, and then the session cannot be persistent.
     */
    void setClientId(const QString &clientId);
    /**
     * Whether the broker keeps the bridge's session while it is away
     * (MQTT's clean session off), so that it gets the QoS 1 events it
     * missed on its return; false by default. Needs a client identifier.
     */
    void setPersistentSession(bool persistent);
    /// The prefix published under: "<prefix>/<name>"; "corvane/events" by default.
    void setTopicPrefix(const QString &prefix);
    QString topicPrefix() const;
    /// The prefixes subscribed under; the topic prefix alone by default.
    void setSubscriptionPrefixes(const QStringList &prefixes);
    QStringList subscriptionPrefixes() const;
    /**
     * A topic on which the bridge keeps "online" (retained) while it is
     * connected, and which the broker sets to "offline" when the
     * connection is lost (its Last Will) or the bridge goes. Empty, the
     * default, for none.
     */
    void setStatusTopic(const QString &topic);
    QString statusTopic() const;
    /// Publishes and subscribes to @p name with quality of service 0 (the default), 1 or 2.
    void setQualityOfService(const QString &name, int qos);
    int qualityOfService(const QString &name) const;
    /// Whether the broker keeps the last event of @p name for those that subscribe later; false by default.
    void setRetained(const QString &name, bool retained);
    bool isRetained(const QString &name) const;
    /**
     * How long, in seconds, the broker keeps an event of @p name for a
     * subscriber that is away (MQTT 5's message expiry); 0, the default,
     * for as long as the broker keeps it. MQTT 3.1.1 has none.
     */
    void setMessageExpiry(const QString &name, quint32 seconds);
    /// Speaks MQTT 5 (5, the default) or 3.1.1 (4).
    void setProtocolVersion(int version);
    /**
     * The user name and password given to the broker. Unset, they are read
     * from the environment variables CORVANEEVENT_MQTT_USERNAME and
     * CORVANEEVENT_MQTT_PASSWORD, or from the file that
     * CORVANEEVENT_MQTT_CREDENTIALS names (its first line the user name,
     * its second the password). Never logged.
     */
    void setCredentials(const QString &userName, const QString &password);
    /**
     * Reads the user name and the password from @p path, the first two
     * lines of the file. @return false, with a warning, where it cannot be read
     */
    bool setCredentialsFile(const QString &path);
    /**
     * Connects with TLS, checking the broker against the certificates in
     * @p caFile, and shows the client certificate @p certFile with its key
     * @p keyFile where they are given.
     */
    void setTls(const QString &caFile, const QString &certFile = QString(), const QString &keyFile = QString());
    /**
     * Whether a connection without TLS to a broker on another machine is
     * allowed; false by default, so that events and passwords do not cross
     * a network in the clear unless the application says so.
     */
    void setPlainTextAllowed(bool allowed);
    /**
     * How many events, and how many bytes of payload, wait while the
     * bridge is not connected: 10,000 and 16 MiB by default. What does not
     * fit is refused.
     */
    void setOutgoingLimits(int events, qint64 bytes);
    /// The largest payload received; 1 MiB by default. A larger one is refused.
    void setMaxPayloadSize(int bytes);
    int maxPayloadSize() const;
    /// The first and the longest wait before reconnecting; 500 ms and 30 s by default.
    void setReconnectDelays(int firstMs, int longestMs);
    /// How many names the bridge may enter for arriving events; 32 by default.
    void setMintLimit(int limit);
    int mintLimit() const;
    /// @}

    /**
     * Connects to the broker, without waiting: connectedChanged(true)
     * follows once it has taken the bridge. @return false, with a warning,
     * where the settings forbid it (plain text to another machine, TLS files
     * that cannot be read) or libmosquitto refuses them
     */
    bool connectToBroker();
    /// Says "offline" on the status topic and disconnects; no reconnecting follows.
    void disconnectFromBroker();

    /// @return whether the broker has taken the bridge and the connection holds
    bool isConnected() const;
    /// @return how many events the bridge has published
    quint64 sentCount() const;
    /// @return how many arriving events the bridge has delivered in this process
    quint64 deliveredCount() const;
    /// @return how many events it has refused, either way (see eventRefused())
    quint64 refusedCount() const;
    /**
     * @return how many events the broker has acknowledged (quality of
     * service 1 and 2), or the bridge has written to it (0)
     */
    quint64 acknowledgedCount() const;
    /// @return how many events wait to be published
    int queuedCount() const;
    /// @return how many names the bridge has entered for arriving events
    int mintedCount() const;

Q_SIGNALS:
    /// The broker took the bridge (true), or the connection was lost or closed (false).
    void connectedChanged(bool connected);
    /**
     * An event was not published (Outgoing) or an arriving one not
     * delivered (Incoming); @p name may be empty, @p reason says why.
     */
    void eventRefused(MqttBridge::Direction direction, const QString &name, const QString &reason);

protected:
    void customEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(MqttBridge)
    friend class MqttBridgePrivate;
    const std::unique_ptr<MqttBridgePrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MqttBridge::Options)

#endif // CORVANEEVENTMQTT_MQTTBRIDGE_H
