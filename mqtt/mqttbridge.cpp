/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "mqttbridge.h"

#include "cborwire_p.h"
#include "logging_p.h"
#include "members_p.h"
#include "rules_p.h"

#include <CorvaneEvent>

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QQueue>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

// Warnings and above by default, as Qt's own categories.
Q_LOGGING_CATEGORY(lcMqtt, "corvane.events.mqtt", QtInfoMsg)

namespace
{
// Arriving messages read but not yet delivered, at most: libmosquitto
// reads a burst at once.
constexpr int maxArrived = 10000;
// How many gateways may pass an event on before it is refused.
constexpr int maxHops = 8;
// Seconds between keep-alive packets, and libmosquitto's housekeeping.
constexpr int keepAliveSeconds = 30;
constexpr int housekeepingMs = 1000;

const QByteArray online = QByteArrayLiteral("online");
const QByteArray offline = QByteArrayLiteral("offline");

// The process's name on the broker: what it published comes back with it,
// and is dropped.
const QByteArray &processOrigin()
{
    static const QByteArray origin = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return origin;
}

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Whether @p host is this machine: a connection to it crosses no network.
bool isLoopback(const QString &host)
{
    QString address = host;
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']'))) {
        address = address.mid(1, address.size() - 2);
    }
    if (address == QLatin1String("localhost")) {
        return true;
    }
    const QByteArray text = address.toLatin1();
    unsigned char bytes[16] = {};
    if (inet_pton(AF_INET, text.constData(), bytes) == 1) {
        return bytes[0] == 127;
    }
    static const unsigned char ipv6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return inet_pton(AF_INET6, text.constData(), bytes) == 1 && std::equal(bytes, bytes + 16, ipv6Loopback);
}

// Whether @p name can be one level of a topic.
bool isTopicLevel(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('+')) && !name.contains(QLatin1Char('#'))
        && !name.contains(QChar(0));
}

struct Outgoing {
    QEvent::Type type;
    QString name;
    QByteArray payload;
};

struct Arrived {
    // Its topic: the prefix, which tells who sent it, and the last level.
    QString sender;
    QString name;
    QByteArray payload;
    bool tooLarge = false;
};

struct PerName {
    int qos = 0;
    bool retained = false;
    quint32 expiry = 0;
};
} // namespace

class MqttBridgePrivate : public QObject
{
    Q_OBJECT
public:
    MqttBridgePrivate(MqttBridge *bridge, MqttBridge::Options options)
        : QObject(bridge)
        , q(bridge)
        , options(options)
        , rules(bridge, lcMqtt(), [bridge](Transport::Rules::Direction direction, const QString &name, const QString &reason) {
            Q_EMIT bridge->eventRefused(direction == Transport::Rules::Direction::Outgoing ? MqttBridge::Outgoing : MqttBridge::Incoming,
                                        name, reason);
        })
    {
        rules.setReceiving(options.testFlag(MqttBridge::ReceiveAllNames), options.testFlag(MqttBridge::MintReceivedNames),
                           Transport::defaultMintLimit);
        if (options.testFlag(MqttBridge::Forward)) {
            rules.forwardFrom("EventBridge");
        }
        reconnectTimer.setSingleShot(true);
        connect(&reconnectTimer, &QTimer::timeout, this, &MqttBridgePrivate::reconnect);
        connect(this, &MqttBridgePrivate::connectingFinished, this, &MqttBridgePrivate::connectingDone, Qt::QueuedConnection);
        housekeeping.setInterval(housekeepingMs);
        connect(&housekeeping, &QTimer::timeout, this, [this] {
            if (!connecting) {
                step(mosquitto_loop_misc(mosq));
            }
        });
    }

    ~MqttBridgePrivate() override
    {
        closeConnection();
        if (mosq) {
            mosquitto_destroy(mosq);
        }
        if (joined) {
            Transport::Members::leave(&member);
        }
    }

    void carry(const QString &name)
    {
        if (!isTopicLevel(name)) {
            qCWarning(lcMqtt, "MqttBridge: \"%s\" cannot be a topic level (empty, or with /, + or #); left out", qUtf8Printable(name));
            return;
        }
        rules.carry(name);
    }

    void join()
    {
        member.owner = this;
        member.types = rules.types();
        member.receiving = !options.testFlag(MqttBridge::SendOnly);
        member.names = rules.carriedNames();
        member.anyName = rules.takesAnyName();
        Transport::Members::join(&member);
        joined = true;
    }

    bool start();
    void closeConnection();
    // Publishes, or keeps until connected, @p event, which passed @p hops gateways.
    void send(QEvent::Type type, const QString &name, const QEvent &event, int hops);
    bool publish(const QString &name, const QByteArray &payload);
    void publishStatus(const QByteArray &status);
    void subscribe();
    void receive(const Arrived &arrived);
    // After each call into libmosquitto: what it answered, and the socket
    // it now has.
    void step(int result);
    void beginConnecting(bool first);
    void connectingDone(int id, int result, const QString &why);
    void waitForConnector();
    void watchSocket();
    void dropNotifiers();
    void lost(const QString &why);
    static QString statusOf(int result);

    static void onConnect(mosquitto *, void *self, int result, int flags, const mosquitto_property *);
    static void onDisconnect(mosquitto *, void *self, int result, const mosquitto_property *);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message, const mosquitto_property *);
    static void onPublish(mosquitto *, void *self, int, int reason, const mosquitto_property *);
    static void onSubscribe(mosquitto *, void *self, int, int, const int *, const mosquitto_property *);

Q_SIGNALS:
    // From the thread that opened the connection.
    void connectingFinished(int id, int result, const QString &why);

public Q_SLOTS:
    // Publishes and delivers what waits, as far as it may now.
    void drain();
    void reconnect();

public:
    MqttBridge *const q;
    const MqttBridge::Options options;
    Transport::Rules rules;
    Transport::Member member;
    mosquitto *mosq = nullptr;
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
    int socket = -1;
    QTimer housekeeping;
    QTimer reconnectTimer;
    QQueue<Outgoing> outgoing;
    qint64 outgoingBytes = 0;
    QQueue<Arrived> arrived;
    // The last topic that arrived, and who and what it names: one after
    // another come on the same few topics.
    QByteArray topicSeen;
    QString senderSeen;
    QString nameSeen;
    QHash<QString, PerName> perName;

    // Settings.
    QString host = QStringLiteral("localhost");
    quint16 port = 1883;
    QString clientId;
    bool persistent = false;
    QString prefix = QStringLiteral("corvane/events");
    QStringList subscriptionPrefixes;
    bool subscriptionPrefixesSet = false;
    QString statusTopic;
    int protocol = MQTT_PROTOCOL_V5;
    QString userName;
    QString password;
    bool credentialsSet = false;
    QString caFile;
    QString certFile;
    QString keyFile;
    bool plainTextAllowed = false;
    int maxOutgoing = 10000;
    qint64 maxOutgoingBytes = 16 << 20;
    int maxPayload = 1 << 20;
    int firstDelay = 500;
    int longestDelay = 30000;
    int delay = 500;

    bool joined = false;
    bool clean = true;
    // Subscriptions of this connection the broker has not answered yet.
    int subscriptionsPending = 0;
    bool connecting = false;
    int attempt = 0;
    std::thread connector;
    bool connected = false;
    bool failing = false; // tries since the last connection failed
    bool wanted = false; // connectToBroker() was called, and no disconnect since
    int draining = 0;
    quint64 sent = 0;
    quint64 acknowledged = 0;
    quint64 delivered = 0;
};

// What libmosquitto's @p result says, with the calling thread's errno.
QString MqttBridgePrivate::statusOf(int result)
{
    return result == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno)) : QString::fromUtf8(mosquitto_strerror(result));
}

bool MqttBridgePrivate::start()
{
    initialiseLibrary();
    qRegisterMetaType<MqttBridge::Direction>();
    if (caFile.isEmpty() && !plainTextAllowed && !isLoopback(host)) {
        qCWarning(lcMqtt, "MqttBridge: not connecting to %s without TLS: events and passwords would cross the network in the clear "
                          "(setTls(), or setPlainTextAllowed(true) where that is meant)",
                  qUtf8Printable(host));
        return false;
    }
    if (persistent && clientId.isEmpty()) {
        qCWarning(lcMqtt, "MqttBridge: a persistent session needs a client identifier; the session is a clean one");
    }
    clean = !(persistent && !clientId.isEmpty());
    if (mosq) {
        closeConnection();
        mosquitto_destroy(mosq);
    }
    mosq = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.toUtf8().constData(), clean, this);
    if (!mosq) {
        qCWarning(lcMqtt, "MqttBridge: libmosquitto could not make a client: %s", qUtf8Printable(statusOf(MOSQ_ERR_ERRNO)));
        return false;
    }
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, protocol);
    // Events are small, and an alarm should not wait for the next one.
    mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(mosq, onConnect);
    mosquitto_disconnect_v5_callback_set(mosq, onDisconnect);
    mosquitto_message_v5_callback_set(mosq, onMessage);
    mosquitto_publish_v5_callback_set(mosq, onPublish);
    mosquitto_subscribe_v5_callback_set(mosq, onSubscribe);

    if (!credentialsSet) {
        if (qEnvironmentVariableIsSet("CORVANEEVENT_MQTT_USERNAME")) {
            userName = qEnvironmentVariable("CORVANEEVENT_MQTT_USERNAME");
            password = qEnvironmentVariable("CORVANEEVENT_MQTT_PASSWORD");
        } else if (qEnvironmentVariableIsSet("CORVANEEVENT_MQTT_CREDENTIALS") && !q->setCredentialsFile(qEnvironmentVariable("CORVANEEVENT_MQTT_CREDENTIALS"))) {
            return false;
        }
    }
    if (!userName.isEmpty()) {
        const int result = mosquitto_username_pw_set(mosq, userName.toUtf8().constData(), password.isEmpty() ? nullptr : password.toUtf8().constData());
        if (result != MOSQ_ERR_SUCCESS) {
            qCWarning(lcMqtt, "MqttBridge: libmosquitto did not take the user name: %s", qUtf8Printable(statusOf(result)));
            return false;
        }
    }
    if (!caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(caFile);
        const QByteArray cert = QFile::encodeName(certFile);
        const QByteArray key = QFile::encodeName(keyFile);
        const int result = mosquitto_tls_set(mosq, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                                             key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            qCWarning(lcMqtt, "MqttBridge: the TLS files cannot be used (%s): %s", qUtf8Printable(caFile), qUtf8Printable(statusOf(result)));
            return false;
        }
    }
    if (!statusTopic.isEmpty()) {
        const int result = mosquitto_will_set(mosq, statusTopic.toUtf8().constData(), int(offline.size()), offline.constData(), 1, true);
        if (result != MOSQ_ERR_SUCCESS) {
            qCWarning(lcMqtt, "MqttBridge: the status topic \"%s\" cannot be used: %s", qUtf8Printable(statusTopic), qUtf8Printable(statusOf(result)));
            return false;
        }
    }
    if (!joined) {
        join();
    }
    Transport::Members::locate(&member, QStringLiteral("mqtt:%1:%2").arg(host).arg(port));
    wanted = true;
    delay = firstDelay;
    beginConnecting(true);
    return true;
}

// Looking the host up and opening the connection may block, for as long as
// the network takes to answer: that is done by a thread of its own, and
// nothing else touches the client meanwhile. The rest (the protocol, every
// event) is this thread's, through the event loop.
void MqttBridgePrivate::beginConnecting(bool first)
{
    dropNotifiers();
    socket = -1;
    housekeeping.stop();
    mosquitto_property *properties = nullptr;
    if (first && protocol == MQTT_PROTOCOL_V5 && !clean) {
        // A persistent session lasts as long as the broker keeps sessions.
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, UINT32_MAX);
    }
    connecting = true;
    const int id = ++attempt;
    connector = std::thread([this, id, first, properties, address = host.toUtf8(), at = int(port)]() mutable {
        // Later connections are made as the first, with its properties.
        const int result = first ? mosquitto_connect_bind_v5(mosq, address.constData(), at, keepAliveSeconds, nullptr, properties) : mosquitto_reconnect(mosq);
        const QString why = statusOf(result); // this thread's errno
        mosquitto_property_free_all(&properties);
        // Queued to the bridge's thread.
        Q_EMIT connectingFinished(id, result, why);
    });
}

void MqttBridgePrivate::waitForConnector()
{
    if (connector.joinable()) {
        connector.join();
    }
    connecting = false;
}

void MqttBridgePrivate::connectingDone(int id, int result, const QString &why)
{
    if (id != attempt) {
        return; // an attempt that closeConnection() waited for and left
    }
    waitForConnector();
    if (!wanted) {
        if (result == MOSQ_ERR_SUCCESS) {
            mosquitto_disconnect(mosq);
        }
        return;
    }
    housekeeping.start();
    if (result != MOSQ_ERR_SUCCESS) {
        lost(QStringLiteral("cannot connect: ") + why);
    }
    watchSocket();
}

void MqttBridgePrivate::closeConnection()
{
    wanted = false;
    reconnectTimer.stop();
    housekeeping.stop();
    waitForConnector();
    if (!mosq) {
        return;
    }
    if (connected) {
        if (!statusTopic.isEmpty()) {
            publishStatus(offline);
        }
        mosquitto_disconnect(mosq);
        // Written now: the event loop may not run again for this bridge.
        for (int tries = 0; tries < 100 && mosquitto_want_write(mosq); ++tries) {
            if (mosquitto_loop_write(mosq, 1) != MOSQ_ERR_SUCCESS) {
                break;
            }
        }
    }
    dropNotifiers();
    socket = -1;
    if (connected) {
        connected = false;
        Q_EMIT q->connectedChanged(false);
    }
}

// Later: this may run in one of their own signals.
void MqttBridgePrivate::dropNotifiers()
{
    for (QSocketNotifier *notifier : {reader, writer}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    reader = writer = nullptr;
}

void MqttBridgePrivate::watchSocket()
{
    const int now = mosq ? mosquitto_socket(mosq) : -1;
    if (now != socket) {
        dropNotifiers();
        socket = now;
        if (socket >= 0) {
            reader = new QSocketNotifier(socket, QSocketNotifier::Read, this);
            connect(reader, &QSocketNotifier::activated, this, [this] { step(mosquitto_loop_read(mosq, 1)); });
            writer = new QSocketNotifier(socket, QSocketNotifier::Write, this);
            connect(writer, &QSocketNotifier::activated, this, [this] { step(mosquitto_loop_write(mosq, 1)); });
        }
    }
    if (writer) {
        writer->setEnabled(mosquitto_want_write(mosq));
    }
}

void MqttBridgePrivate::step(int result)
{
    if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_NO_CONN) {
        lost(statusOf(result));
    }
    watchSocket();
    drain();
}

void MqttBridgePrivate::lost(const QString &why)
{
    if (connected) {
        connected = false;
        qCWarning(lcMqtt, "MqttBridge: the connection to %s:%d was lost (%s); reconnecting", qUtf8Printable(host), port, qUtf8Printable(why));
        Q_EMIT q->connectedChanged(false);
    } else if (wanted && !reconnectTimer.isActive()) {
        // Said once until a connection holds; each try after it, for debugging.
        if (!failing) {
            qCWarning(lcMqtt, "MqttBridge: no connection to %s:%d (%s); trying again, less often each time", qUtf8Printable(host), port,
                      qUtf8Printable(why));
        } else {
            qCDebug(lcMqtt, "MqttBridge: no connection to %s:%d (%s); trying again in %d ms", qUtf8Printable(host), port, qUtf8Printable(why), delay);
        }
        failing = true;
    }
    if (wanted && !reconnectTimer.isActive()) {
        reconnectTimer.start(delay);
        delay = std::min(delay * 2, longestDelay);
    }
}

void MqttBridgePrivate::reconnect()
{
    if (wanted && mosq && !connecting) {
        beginConnecting(false);
    }
}

void MqttBridgePrivate::onConnect(mosquitto *, void *self, int result, int, const mosquitto_property *)
{
    auto *d = static_cast<MqttBridgePrivate *>(self);
    if (result != 0) {
        const QString why = QString::fromUtf8(d->protocol == MQTT_PROTOCOL_V5 ? mosquitto_reason_string(result) : mosquitto_connack_string(result));
        d->lost(QStringLiteral("the broker did not take the bridge: ") + why);
        return;
    }
    d->connected = true;
    d->failing = false;
    d->delay = d->firstDelay;
    d->subscribe();
    if (!d->statusTopic.isEmpty()) {
        d->publishStatus(online);
    }
    Q_EMIT d->q->connectedChanged(true);
}

void MqttBridgePrivate::onDisconnect(mosquitto *, void *self, int result, const mosquitto_property *)
{
    auto *d = static_cast<MqttBridgePrivate *>(self);
    if (d->wanted) {
        d->lost(result == 0 ? QStringLiteral("the broker closed it") : d->statusOf(result));
    }
}

void MqttBridgePrivate::onMessage(mosquitto *, void *self, const mosquitto_message *message, const mosquitto_property *)
{
    auto *d = static_cast<MqttBridgePrivate *>(self);
    // Only kept here: it is delivered once libmosquitto has returned, since
    // a listener may destroy the bridge.
    if (d->arrived.size() >= maxArrived) {
        d->rules.refuse(Transport::Rules::Direction::Incoming, QString::fromUtf8(message->topic), QString(),
                        QStringLiteral("too many events wait to be delivered"));
        return;
    }
    const bool tooLarge = message->payloadlen > d->maxPayload;
    if (d->topicSeen != message->topic) {
        // UTF-8, which libmosquitto checked.
        d->topicSeen = QByteArray(message->topic);
        const QString topic = QString::fromUtf8(d->topicSeen.constData(), int(d->topicSeen.size()));
        // The topic without its last level, the name: who sent it, as far
        // as the broker's topics tell.
        const int slash = int(topic.lastIndexOf(QLatin1Char('/')));
        d->senderSeen = topic.left(slash);
        d->nameSeen = topic.mid(slash + 1);
    }
    d->arrived.enqueue({d->senderSeen, d->nameSeen,
                        tooLarge ? QByteArray() : QByteArray(static_cast<const char *>(message->payload), message->payloadlen), tooLarge});
}

void MqttBridgePrivate::onPublish(mosquitto *, void *self, int, int reason, const mosquitto_property *)
{
    // The status topic's messages are counted too: the count says what the
    // broker has, in order.
    if (reason < 0x80) {
        ++static_cast<MqttBridgePrivate *>(self)->acknowledged;
    }
}

void MqttBridgePrivate::onSubscribe(mosquitto *, void *self, int, int, const int *, const mosquitto_property *)
{
    auto *d = static_cast<MqttBridgePrivate *>(self);
    if (d->subscriptionsPending == 0) {
        return; // an answer to an earlier connection's
    }
    --d->subscriptionsPending;
    if (d->subscriptionsPending == 0) {
        Q_EMIT d->q->subscribed();
    }
}

void MqttBridgePrivate::subscribe()
{
    subscriptionsPending = 0;
    if (options.testFlag(MqttBridge::SendOnly)) {
        return;
    }
    const QStringList prefixes = subscriptionPrefixesSet ? subscriptionPrefixes : QStringList{prefix};
    const int subscriptionOptions = protocol == MQTT_PROTOCOL_V5 ? MQTT_SUB_OPT_NO_LOCAL : 0;
    int anyQos = 0;
    for (const PerName &settings : std::as_const(perName)) {
        anyQos = std::max(anyQos, settings.qos);
    }
    for (const QString &subscribed : prefixes) {
        const QStringList levels = rules.takesAnyName() ? QStringList{QStringLiteral("+")} : rules.carriedNames();
        for (const QString &level : levels) {
            const QString topic = subscribed + QLatin1Char('/') + level;
            const int qos = level == QLatin1String("+") ? anyQos : perName.value(level).qos;
            const int result = mosquitto_subscribe_v5(mosq, nullptr, topic.toUtf8().constData(), qos, subscriptionOptions, nullptr);
            if (result == MOSQ_ERR_SUCCESS) {
                ++subscriptionsPending;
            } else {
                qCWarning(lcMqtt, "MqttBridge: cannot subscribe to \"%s\": %s", qUtf8Printable(topic), qUtf8Printable(statusOf(result)));
            }
        }
    }
    if (subscriptionsPending == 0) {
        Q_EMIT q->subscribed(); // nothing to wait for
    }
}

void MqttBridgePrivate::publishStatus(const QByteArray &status)
{
    mosquitto_publish(mosq, nullptr, statusTopic.toUtf8().constData(), int(status.size()), status.constData(), 1, true);
}

void MqttBridgePrivate::send(QEvent::Type type, const QString &name, const QEvent &event, int hops)
{
    CborWire::Message message{processOrigin(), hops, {}};
    QString error;
    if (!Wire::fromEvent(event, name, &message.event, &error)) {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name, error);
        return;
    }
    const QByteArray payload = CborWire::toCbor(message);
    const Transport::Answer sends = outgoing.isEmpty() && joined ? Transport::Members::sends(&member, type) : Transport::Answer::NotYet;
    if (sends == Transport::Answer::No) {
        return; // another bridge of this process publishes it
    }
    if (sends == Transport::Answer::Yes && connected && publish(name, payload)) {
        return;
    }
    if (outgoing.size() >= maxOutgoing || payload.size() > maxOutgoingBytes - outgoingBytes) {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name,
                     QStringLiteral("the bridge is not connected, and no more events may wait (%1 events, %2 bytes)").arg(maxOutgoing).arg(maxOutgoingBytes));
        return;
    }
    outgoing.enqueue({type, name, payload});
    outgoingBytes += payload.size();
}

bool MqttBridgePrivate::publish(const QString &name, const QByteArray &payload)
{
    const PerName settings = perName.value(name);
    mosquitto_property *properties = nullptr;
    if (settings.expiry > 0 && protocol == MQTT_PROTOCOL_V5) {
        mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, settings.expiry);
    }
    const QByteArray topic = (prefix + QLatin1Char('/') + name).toUtf8();
    const int result = mosquitto_publish_v5(mosq, nullptr, topic.constData(), int(payload.size()), payload.constData(), settings.qos,
                                            settings.retained, properties);
    mosquitto_property_free_all(&properties);
    if (result == MOSQ_ERR_NO_CONN) {
        return false; // waits for the connection
    }
    if (result != MOSQ_ERR_SUCCESS) {
        rules.refuse(Transport::Rules::Direction::Outgoing, QString(), name, QStringLiteral("libmosquitto did not take it: ") + statusOf(result));
        return true;
    }
    ++sent;
    watchSocket();
    return true;
}

void MqttBridgePrivate::drain()
{
    if (draining) {
        return;
    }
    ++draining;
    while (!outgoing.isEmpty() && joined) {
        const Transport::Answer sends = Transport::Members::sends(&member, outgoing.head().type);
        if (sends == Transport::Answer::NotYet || (sends == Transport::Answer::Yes && !connected)) {
            break;
        }
        const Outgoing out = outgoing.head();
        if (sends == Transport::Answer::Yes && !publish(out.name, out.payload)) {
            break;
        }
        outgoing.dequeue();
        outgoingBytes -= out.payload.size();
    }
    const QPointer<MqttBridgePrivate> alive(this);
    while (!arrived.isEmpty()) {
        receive(arrived.dequeue());
        if (!alive) {
            return; // a listener destroyed the bridge
        }
    }
    --draining;
}

void MqttBridgePrivate::receive(const Arrived &in)
{
    const QString &sender = in.sender;
    const QString &name = in.name;
    const Transport::Answer takes = Transport::Members::takes(&member, name);
    if (takes == Transport::Answer::No) {
        return; // another bridge of this process takes it
    }
    CborWire::Message message;
    QString reason;
    if (in.tooLarge) {
        reason = QStringLiteral("its payload is larger than %1 bytes").arg(maxPayload);
    } else if (!CborWire::fromCbor(in.payload, &message, &reason)) {
        reason = QStringLiteral("its payload cannot be read: ") + reason;
    } else if (message.origin == processOrigin()) {
        return; // published by this process
    } else if (message.event.name != name) {
        reason = QStringLiteral("its payload names \"%1\", its topic \"%2\"").arg(message.event.name, name);
    } else if (message.hops > maxHops) {
        reason = QStringLiteral("it passed more than %1 gateways").arg(maxHops);
    }
    const QEvent::Type type = reason.isEmpty() ? rules.typeFor(name, &reason) : QEvent::None;
    if (!reason.isEmpty()) {
        rules.refuse(Transport::Rules::Direction::Incoming, sender, name, reason);
        return;
    }
    ++delivered;
    rules.deliver(type, std::move(message.event));
}

MqttBridge::MqttBridge(const QStringList &names, Options options, QObject *parent)
    : QObject(parent)
    , d(new MqttBridgePrivate(this, options))
{
    for (const QString &name : names) {
        d->carry(name);
    }
    d->join();
}

MqttBridge::MqttBridge(const QList<QEvent::Type> &types, Options options, QObject *parent)
    : QObject(parent)
    , d(new MqttBridgePrivate(this, options))
{
    for (QEvent::Type type : types) {
        const QString name = CorvaneEvent::getEventName(type);
        if (name.isEmpty()) {
            qCWarning(lcMqtt, "MqttBridge: event type %d has no name; left out", int(type));
        } else {
            d->carry(name);
        }
    }
    d->join();
}

MqttBridge::~MqttBridge()
{
    if (!d->outgoing.isEmpty()) {
        qCWarning(lcMqtt, "MqttBridge: %d events not published: the bridge went before it was connected", int(d->outgoing.size()));
    }
    d->closeConnection();
    d->rules.release();
}

QList<QEvent::Type> MqttBridge::types() const
{
    return d->rules.types();
}

MqttBridge::Options MqttBridge::options() const
{
    return d->options;
}

bool MqttBridge::isForwarding() const
{
    return d->options.testFlag(Forward);
}

void MqttBridge::setBroker(const QString &host, quint16 port)
{
    d->host = host;
    d->port = port;
}

QString MqttBridge::host() const
{
    return d->host;
}

quint16 MqttBridge::port() const
{
    return d->port;
}

void MqttBridge::setClientId(const QString &clientId)
{
    d->clientId = clientId;
}

void MqttBridge::setPersistentSession(bool persistent)
{
    d->persistent = persistent;
}

void MqttBridge::setTopicPrefix(const QString &prefix)
{
    d->prefix = prefix;
}

QString MqttBridge::topicPrefix() const
{
    return d->prefix;
}

void MqttBridge::setSubscriptionPrefixes(const QStringList &prefixes)
{
    d->subscriptionPrefixes = prefixes;
    d->subscriptionPrefixesSet = true;
}

QStringList MqttBridge::subscriptionPrefixes() const
{
    return d->subscriptionPrefixesSet ? d->subscriptionPrefixes : QStringList{d->prefix};
}

void MqttBridge::setStatusTopic(const QString &topic)
{
    d->statusTopic = topic;
}

QString MqttBridge::statusTopic() const
{
    return d->statusTopic;
}

void MqttBridge::setQualityOfService(const QString &name, int qos)
{
    d->perName[name].qos = std::clamp(qos, 0, 2);
}

int MqttBridge::qualityOfService(const QString &name) const
{
    return d->perName.value(name).qos;
}

void MqttBridge::setRetained(const QString &name, bool retained)
{
    d->perName[name].retained = retained;
}

bool MqttBridge::isRetained(const QString &name) const
{
    return d->perName.value(name).retained;
}

void MqttBridge::setMessageExpiry(const QString &name, quint32 seconds)
{
    d->perName[name].expiry = seconds;
}

void MqttBridge::setProtocolVersion(int version)
{
    d->protocol = version == 4 ? MQTT_PROTOCOL_V311 : MQTT_PROTOCOL_V5;
}

void MqttBridge::setCredentials(const QString &userName, const QString &password)
{
    d->userName = userName;
    d->password = password;
    d->credentialsSet = true;
}

bool MqttBridge::setCredentialsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcMqtt, "MqttBridge: cannot read the credentials file %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    const QString userName = QString::fromUtf8(file.readLine()).trimmed();
    const QString password = QString::fromUtf8(file.readLine()).trimmed();
    setCredentials(userName, password);
    return true;
}

void MqttBridge::setTls(const QString &caFile, const QString &certFile, const QString &keyFile)
{
    d->caFile = caFile;
    d->certFile = certFile;
    d->keyFile = keyFile;
}

void MqttBridge::setPlainTextAllowed(bool allowed)
{
    d->plainTextAllowed = allowed;
}

void MqttBridge::setOutgoingLimits(int events, qint64 bytes)
{
    d->maxOutgoing = std::max(events, 0);
    d->maxOutgoingBytes = std::max<qint64>(bytes, 0);
}

void MqttBridge::setMaxPayloadSize(int bytes)
{
    d->maxPayload = std::max(bytes, 0);
}

int MqttBridge::maxPayloadSize() const
{
    return d->maxPayload;
}

void MqttBridge::setReconnectDelays(int firstMs, int longestMs)
{
    d->firstDelay = std::max(firstMs, 1);
    d->longestDelay = std::max(longestMs, d->firstDelay);
}

void MqttBridge::setMintLimit(int limit)
{
    d->rules.setReceiving(d->options.testFlag(ReceiveAllNames), d->options.testFlag(MintReceivedNames), limit);
}

int MqttBridge::mintLimit() const
{
    return d->rules.mintLimit();
}

bool MqttBridge::connectToBroker()
{
    return d->start();
}

void MqttBridge::disconnectFromBroker()
{
    d->closeConnection();
}

bool MqttBridge::isConnected() const
{
    return d->connected;
}

bool MqttBridge::isSubscribed() const
{
    return d->connected && d->subscriptionsPending == 0 && !d->options.testFlag(SendOnly);
}

quint64 MqttBridge::sentCount() const
{
    return d->sent;
}

quint64 MqttBridge::deliveredCount() const
{
    return d->delivered;
}

quint64 MqttBridge::refusedCount() const
{
    return d->rules.refusedCount();
}

quint64 MqttBridge::acknowledgedCount() const
{
    return d->acknowledged;
}

int MqttBridge::queuedCount() const
{
    return int(d->outgoing.size());
}

int MqttBridge::mintedCount() const
{
    return d->rules.mintedCount();
}

void MqttBridge::customEvent(QEvent *event)
{
    const QString name = d->rules.nameOf(event->type());
    bool forwarded = false;
    if (!name.isNull() && d->rules.sends(event, &forwarded)) {
        // A forwarded event has passed one gateway, this process.
        d->send(event->type(), name, *event, forwarded ? 1 : 0);
    }
}

#include "mqttbridge.moc"
