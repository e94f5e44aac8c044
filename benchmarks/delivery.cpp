/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Whole deliveries, for counting instructions with callgrind: an event with
// two values (an int and a QString) sent to LISTENERS receivers (10 unless
// given). `delivery WORK COUNT [LISTENERS]` does WORK COUNT times;
// benchmarks/run counts two COUNTs and takes the difference, so the setup
// cancels out. Where an event is built per delivery, its values come fresh
// with it, as they would from a device: a counter and a string made from
// Latin-1 text.
//   library-deliver[-READ], library-build-deliver[-READ]: a CorvaneEvent
//       with two named arguments, delivered to the listeners registered
//       with EventHelper, whose receivers read it as READ says:
//         (none)   the int, getArgument(QStringLiteral(...))->value<int>()
//         getdata  the int, getArgument(QStringLiteral(...))->getData().toInt()
//         both     the int and the string, getArgument(QStringLiteral(...))
//                  with value<int>() and value<QString>()
//         view     the int and the string, getArgument(u"...") with
//                  value<int>() and getIf<QString>()
//   handwritten-deliver[-both], handwritten-build-deliver[-both]: a QEvent
//       subclass with two members, delivered to as many receivers from a
//       QVector, which read the int member (or, with -both, both members);
//   signal: the two values sent through a signal to as many connected slots.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QObject>
#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
const QEvent::Type handwrittenType = QEvent::Type(QEvent::registerEventType());

// What a Qt developer would write instead of the library.
class HandwrittenEvent : public QEvent
{
public:
    HandwrittenEvent()
        : QEvent(handwrittenType)
    {
    }
    int value = 0;
    QString source;
};

enum class Read { Int, GetData, Both, View };

class Receiver : public QObject
{
public:
    long long sum = 0;
};

// Each receiver takes the one kind of event it is sent and reads it as
// `read` says.
template<Read read>
class LibraryReceiver : public Receiver
{
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != CorvaneEvent::alarmEvent) {
            return;
        }
        auto *alarm = static_cast<CorvaneEvent *>(event);
        // Each argument is held in a named pointer: in a template, a call on
        // what Qt 5's QStringLiteral gives would need the template keyword.
        if constexpr (read == Read::Int) {
            const CorvaneEventArg *value = alarm->getArgument(QStringLiteral("value"));
            sum += value->value<int>();
        } else if constexpr (read == Read::GetData) {
            const CorvaneEventArg *value = alarm->getArgument(QStringLiteral("value"));
            sum += value->getData().toInt();
        } else if constexpr (read == Read::Both) {
            const CorvaneEventArg *value = alarm->getArgument(QStringLiteral("value"));
            const CorvaneEventArg *source = alarm->getArgument(QStringLiteral("source"));
            sum += value->value<int>() + source->value<QString>().size();
        } else {
            const int value = alarm->getArgument(u"value")->value<int>();
            const QString *source = alarm->getArgument(u"source")->getIf<QString>();
            sum += value + (source ? source->size() : 0);
        }
    }
};

template<bool both>
class HandwrittenReceiver : public Receiver
{
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == handwrittenType) {
            const auto *handwritten = static_cast<HandwrittenEvent *>(event);
            sum += handwritten->value;
            if constexpr (both) {
                sum += handwritten->source.size();
            }
        }
    }
};

class Slots : public Receiver
{
    Q_OBJECT

public Q_SLOTS:
    void onValue(int value, const QString &source)
    {
        Q_UNUSED(source)
        sum += value;
    }
};

class Sender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void value(int value, const QString &source);
};

CorvaneEvent buildLibraryEvent(int value, const QString &source)
{
    return CorvaneEvent(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("value"), value), CorvaneEventArg(QStringLiteral("source"), source)});
}

void deliverLibrary(CorvaneEvent &event)
{
    const QVector<QObject *> listeners = EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent);
    for (QObject *listener : listeners) {
        QCoreApplication::sendEvent(listener, &event);
    }
}

void deliverHandwritten(const QVector<QObject *> &receivers, HandwrittenEvent &event)
{
    for (QObject *receiver : receivers) {
        QCoreApplication::sendEvent(receiver, &event);
    }
}

bool startsWith(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The receiver that `work` delivers to, or null for an unknown work.
std::unique_ptr<Receiver> makeReceiver(const char *work)
{
    for (const char *build : {"library-deliver", "library-build-deliver"}) {
        if (std::strcmp(work, build) == 0) {
            return std::make_unique<LibraryReceiver<Read::Int>>();
        }
        const std::string prefix = std::string(build) + '-';
        if (work == prefix + "getdata") {
            return std::make_unique<LibraryReceiver<Read::GetData>>();
        }
        if (work == prefix + "both") {
            return std::make_unique<LibraryReceiver<Read::Both>>();
        }
        if (work == prefix + "view") {
            return std::make_unique<LibraryReceiver<Read::View>>();
        }
    }
    for (const char *build : {"handwritten-deliver", "handwritten-build-deliver"}) {
        if (std::strcmp(work, build) == 0) {
            return std::make_unique<HandwrittenReceiver<false>>();
        }
        if (work == std::string(build) + "-both") {
            return std::make_unique<HandwrittenReceiver<true>>();
        }
    }
    if (std::strcmp(work, "signal") == 0) {
        return std::make_unique<Slots>();
    }
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: delivery WORK COUNT [LISTENERS]\n");
        return 2;
    }
    const char *work = argv[1];
    const int count = std::atoi(argv[2]);
    const int listeners = argc == 4 ? std::atoi(argv[3]) : 10;
    QCoreApplication app(argc, argv);
    const QString source = QStringLiteral("panel");

    if (!makeReceiver(work)) {
        std::fprintf(stderr, "delivery: unknown work %s\n", work);
        return 2;
    }
    std::vector<std::unique_ptr<Receiver>> receivers;
    QVector<QObject *> handwritten;
    Sender sender;
    for (int i = 0; i < listeners; ++i) {
        receivers.push_back(makeReceiver(work));
        Receiver *receiver = receivers.back().get();
        if (startsWith(work, "library-")) {
            EventHelper::GetInstance()->RegisterListener(receiver, CorvaneEvent::alarmEvent);
        } else if (startsWith(work, "handwritten-")) {
            handwritten.append(receiver);
        } else {
            QObject::connect(&sender, &Sender::value, static_cast<Slots *>(receiver), &Slots::onValue);
        }
    }

    if (startsWith(work, "library-deliver")) {
        CorvaneEvent event = buildLibraryEvent(7, source);
        for (int i = 0; i < count; ++i) {
            deliverLibrary(event);
        }
    } else if (startsWith(work, "library-build-deliver")) {
        for (int i = 0; i < count; ++i) {
            CorvaneEvent event = buildLibraryEvent(i, QLatin1String("panel"));
            deliverLibrary(event);
        }
    } else if (startsWith(work, "handwritten-deliver")) {
        HandwrittenEvent event;
        event.value = 7;
        event.source = source;
        for (int i = 0; i < count; ++i) {
            deliverHandwritten(handwritten, event);
        }
    } else if (startsWith(work, "handwritten-build-deliver")) {
        for (int i = 0; i < count; ++i) {
            HandwrittenEvent event;
            event.value = i;
            event.source = QLatin1String("panel");
            deliverHandwritten(handwritten, event);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            Q_EMIT sender.value(i, QLatin1String("panel"));
        }
    }

    long long sum = 0;
    for (const auto &receiver : receivers) {
        sum += receiver->sum;
    }
    std::printf("%lld\n", sum);
    EventHelper::Kill();
    return 0;
}

#include "delivery.moc"
