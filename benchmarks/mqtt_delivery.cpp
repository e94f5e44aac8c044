/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// One side of an alarm's way between two processes through an MQTT broker,
// for benchmarks/run to count in instructions, time, or take the latency
// of: an event of an int and a QString (and, for the latency, the time it
// was sent) through an MqttBridge, against a hand-written libmosquitto
// client that publishes and reads the same CBOR payload, in the plain loop
// one writes by hand (mosquitto_loop()).
//   mqtt_delivery send bridge|handwritten COUNT PORT [QOS [GAP_US]]
//   mqtt_delivery receive bridge|handwritten COUNT PORT [QOS]
// The receiver prints "ready" once subscribed, reads both values of COUNT
// alarms, and prints the sum of the ints, the text's length, and the median
// and 99th percentile of the latencies in microseconds. The sender sends
// COUNT alarms, GAP_US apart (0: at once), and ends once the broker has
// them (written for QoS 0, acknowledged for 1).

#include <CorvaneEvent>
#include <CorvaneEventMqtt/MqttBridge>
#include <EventHelper>

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
const char topic[] = "bench/events/alarmEvent";

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Tally {
    explicit Tally(int count)
        : remaining(count)
    {
    }
    int remaining;
    qlonglong sum = 0;
    qlonglong length = 0;
    std::vector<qint64> latencies;

    void read(int severity, const QString &text, qint64 sent)
    {
        sum += severity;
        length += text.size();
        latencies.push_back(now() - sent);
        --remaining;
    }
    int report() const
    {
        std::vector<qint64> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double share) { return sorted.empty() ? 0 : sorted[size_t(double(sorted.size() - 1) * share)]; };
        std::printf("%lld %lld %lld %lld\n", sum, length, at(0.5), at(0.99));
        return 0;
    }
};

// The bridge's form, written by hand: [1, origin, 0, name, [[name, [kind, value]], ...]].
QByteArray payload(int severity, const QString &text, qint64 sent)
{
    QByteArray bytes;
    QCborStreamWriter out(&bytes);
    out.startArray(5);
    out.append(quint64(1));
    out.append(QLatin1String("handwritten"));
    out.append(quint64(0));
    out.append(QLatin1String("alarmEvent"));
    out.startArray(3);
    const auto argument = [&](QLatin1String name, quint64 kind, auto value) {
        out.startArray(2);
        out.append(name);
        out.startArray(2);
        out.append(kind);
        out.append(value);
        out.endArray();
        out.endArray();
    };
    argument(QLatin1String("severity"), 1, qint64(severity));
    argument(QLatin1String("text"), 9, text);
    argument(QLatin1String("sent"), 3, sent);
    out.endArray();
    out.endArray();
    return bytes;
}

// Reads what payload() wrote, as a hand-written reader that trusts its sender would.
void readPayload(const char *data, int size, Tally &tally)
{
    QCborStreamReader in(QByteArray::fromRawData(data, size));
    in.enterContainer();
    in.next();
    in.next();
    in.next();
    in.next();
    in.enterContainer();
    int severity = 0;
    QString text;
    qint64 sent = 0;
    for (int i = 0; i < 3 && in.hasNext(); ++i) {
        in.enterContainer();
        in.next(); // its name
        in.enterContainer();
        in.next(); // its kind
        if (i == 1) {
            auto chunk = in.readString();
            while (chunk.status == QCborStreamReader::Ok) {
                text += chunk.data;
                chunk = in.readString();
            }
        } else {
            (i == 0 ? severity = int(in.toInteger()) : sent = in.toInteger());
            in.next();
        }
        in.leaveContainer();
        in.leaveContainer();
    }
    tally.read(severity, text, sent);
}

class Listener : public QObject
{
public:
    explicit Listener(Tally &tally)
        : tally(tally)
    {
        EventHelper::GetInstance()->RegisterListener(this, CorvaneEvent::alarmEvent);
    }
    ~Listener() override
    {
        EventHelper::GetInstance()->UnregisterListener(this, QEvent::None);
    }

protected:
    void customEvent(QEvent *event) override
    {
        const auto *alarm = static_cast<const CorvaneEvent *>(event);
        tally.read(alarm->findArgument(u"severity")->value<int>(), *alarm->findArgument(u"text")->getIf<QString>(),
                   alarm->findArgument(u"sent")->value<qlonglong>());
        if (tally.remaining == 0) {
            QCoreApplication::quit();
        }
    }

private:
    Tally &tally;
};

void configure(MqttBridge &bridge, quint16 port, int qos)
{
    bridge.setBroker(QStringLiteral("127.0.0.1"), port);
    bridge.setTopicPrefix(QStringLiteral("bench/events"));
    bridge.setQualityOfService(QStringLiteral("alarmEvent"), qos);
    bridge.setOutgoingLimits(1 << 24, qint64(1) << 32);
}

int bridgeSend(int count, quint16 port, int qos, int gap)
{
    MqttBridge bridge(QStringList{QStringLiteral("alarmEvent")}, MqttBridge::SendOnly);
    configure(bridge, port, qos);
    bridge.connectToBroker();
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        for (int i = 0; i < (gap ? 1 : count) && sent < count; ++i, ++sent) {
            CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3),
                                                          CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door open")),
                                                          CorvaneEventArg(QStringLiteral("sent"), qlonglong(now()))});
            EventHelper::GetInstance()->Deliver(&alarm);
        }
        if (sent == count) {
            pace.stop();
        }
    });
    QObject::connect(&bridge, &MqttBridge::connectedChanged, [&](bool connected) {
        if (connected) {
            pace.start(0);
            if (gap) {
                pace.setInterval(gap / 1000);
            }
        }
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (bridge.acknowledgedCount() >= quint64(count)) {
            QCoreApplication::quit();
        }
    });
    done.start(1);
    return QCoreApplication::exec();
}

int bridgeReceive(int count, quint16 port, int qos)
{
    Tally tally(count);
    Listener listener(tally);
    MqttBridge bridge(QStringList{QStringLiteral("alarmEvent")});
    configure(bridge, port, qos);
    QObject::connect(&bridge, &MqttBridge::connectedChanged, [](bool connected) {
        // The subscription goes with the connection; its answer comes soon.
        if (connected) {
            QTimer::singleShot(200, [] {
                std::printf("ready\n");
                std::fflush(stdout);
            });
        }
    });
    bridge.connectToBroker();
    QCoreApplication::exec();
    return tally.report();
}

struct Client {
    Tally tally{0};
    int acknowledged = 0;
    bool subscribed = false;
};

int handwritten(bool send, int count, quint16 port, int qos, int gap)
{
    mosquitto_lib_init();
    Client client;
    client.tally.remaining = count;
    mosquitto *mosq = mosquitto_new(nullptr, true, &client);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_publish_callback_set(mosq, [](mosquitto *, void *self, int) { ++static_cast<Client *>(self)->acknowledged; });
    mosquitto_subscribe_callback_set(mosq, [](mosquitto *, void *self, int, int, const int *) {
        static_cast<Client *>(self)->subscribed = true;
        std::printf("ready\n");
        std::fflush(stdout);
    });
    mosquitto_message_callback_set(mosq, [](mosquitto *, void *self, const mosquitto_message *message) {
        readPayload(static_cast<const char *>(message->payload), message->payloadlen, static_cast<Client *>(self)->tally);
    });
    if (mosquitto_connect(mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        return 1;
    }
    if (send) {
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = payload(3, QStringLiteral("Door open"), now());
            mosquitto_publish(mosq, nullptr, topic, int(bytes.size()), bytes.constData(), qos, false);
            mosquitto_loop(mosq, 0, 1);
            if (gap) {
                QThread::usleep(gap);
            }
        }
        while (client.acknowledged < count && mosquitto_loop(mosq, 100, 1) == MOSQ_ERR_SUCCESS) {
        }
    } else {
        mosquitto_subscribe(mosq, nullptr, topic, qos);
        while (client.tally.remaining > 0 && mosquitto_loop(mosq, 100, 1) == MOSQ_ERR_SUCCESS) {
        }
        client.tally.report();
    }
    mosquitto_disconnect(mosq);
    mosquitto_loop(mosq, 100, 1);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: mqtt_delivery send|receive bridge|handwritten COUNT PORT [QOS [GAP_US]]\n");
        return 2;
    }
    const bool send = arguments[1] == QLatin1String("send");
    const bool bridge = arguments[2] == QLatin1String("bridge");
    const int count = arguments[3].toInt();
    const auto port = quint16(arguments[4].toUInt());
    const int qos = arguments.value(5).toInt();
    const int gap = arguments.value(6).toInt();
    if (!bridge) {
        return handwritten(send, count, port, qos, gap);
    }
    return send ? bridgeSend(count, port, qos, gap) : bridgeReceive(count, port, qos);
}
