/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Whole deliveries, for counting instructions with callgrind: an event with
// two values (an int and a QString) sent to ten receivers that each read the
// int. `delivery WORK COUNT` does WORK COUNT times; benchmarks/run counts two
// COUNTs and takes the difference, so the setup cancels out. Where an event
// is built per delivery, its values come fresh with it, as they would from
// a device: a counter and a string made from Latin-1 text.
//   library-deliver, library-build-deliver: a CorvaneEvent with two named
//       arguments, delivered to the listeners registered with EventHelper,
//       which read the int with value<int>();
//   library-deliver-getdata, library-build-deliver-getdata: the same, with
//       receivers that read it as getData().toInt();
//   handwritten-deliver, handwritten-build-deliver: a QEvent subclass with
//       two members, delivered to the same receivers from a QVector;
//   signal: the two values sent through a signal to ten connected slots.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QObject>
#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Each receiver takes the one kind of event it is sent and reads the int:
// typed, with value<int>(), or through a copy of the QVariant.
template<bool typed>
class LibraryReceiver : public QObject
{
public:
    long long sum = 0;

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == CorvaneEvent::alarmEvent) {
            const CorvaneEventArg *argument = static_cast<CorvaneEvent *>(event)->getArgument(QStringLiteral("value"));
            if constexpr (typed) {
                sum += argument->value<int>();
            } else {
                sum += argument->getData().toInt();
            }
        }
    }
};

class HandwrittenReceiver : public QObject
{
    Q_OBJECT

public:
    long long sum = 0;

public Q_SLOTS:
    void onValue(int value, const QString &source)
    {
        Q_UNUSED(source)
        sum += value;
    }

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == handwrittenType) {
            sum += static_cast<HandwrittenEvent *>(event)->value;
        }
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
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: delivery WORK COUNT\n");
        return 2;
    }
    const char *work = argv[1];
    const int count = std::atoi(argv[2]);
    QCoreApplication app(argc, argv);
    const QString source = QStringLiteral("panel");

    // Only the receivers of the work's kind listen.
    const bool getDataDeliver = std::strcmp(work, "library-deliver-getdata") == 0;
    const bool getDataBuildDeliver = std::strcmp(work, "library-build-deliver-getdata") == 0;
    const bool typed = !getDataDeliver && !getDataBuildDeliver;
    LibraryReceiver<true> typedReceivers[10];
    LibraryReceiver<false> variantReceivers[10];
    HandwrittenReceiver handwrittenReceivers[10];
    QVector<QObject *> handwritten;
    Sender sender;
    for (int i = 0; i < 10; ++i) {
        EventHelper::GetInstance()->RegisterListener(typed ? static_cast<QObject *>(&typedReceivers[i]) : &variantReceivers[i], CorvaneEvent::alarmEvent);
        handwritten.append(&handwrittenReceivers[i]);
        QObject::connect(&sender, &Sender::value, &handwrittenReceivers[i], &HandwrittenReceiver::onValue);
    }

    if (getDataDeliver || std::strcmp(work, "library-deliver") == 0) {
        CorvaneEvent event = buildLibraryEvent(7, source);
        for (int i = 0; i < count; ++i) {
            deliverLibrary(event);
        }
    } else if (getDataBuildDeliver || std::strcmp(work, "library-build-deliver") == 0) {
        for (int i = 0; i < count; ++i) {
            CorvaneEvent event = buildLibraryEvent(i, QLatin1String("panel"));
            deliverLibrary(event);
        }
    } else if (std::strcmp(work, "handwritten-deliver") == 0) {
        HandwrittenEvent event;
        event.value = 7;
        event.source = source;
        for (int i = 0; i < count; ++i) {
            deliverHandwritten(handwritten, event);
        }
    } else if (std::strcmp(work, "handwritten-build-deliver") == 0) {
        for (int i = 0; i < count; ++i) {
            HandwrittenEvent event;
            event.value = i;
            event.source = QLatin1String("panel");
            deliverHandwritten(handwritten, event);
        }
    } else if (std::strcmp(work, "signal") == 0) {
        for (int i = 0; i < count; ++i) {
            Q_EMIT sender.value(i, QLatin1String("panel"));
        }
    } else {
        std::fprintf(stderr, "delivery: unknown work %s\n", work);
        return 2;
    }

    long long sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum += typedReceivers[i].sum + variantReceivers[i].sum + handwrittenReceivers[i].sum;
    }
    std::printf("%lld\n", sum);
    EventHelper::Kill();
    return 0;
}

#include "delivery.moc"
