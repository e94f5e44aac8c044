/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The program that the debugger test stops: at corvane_stop_here(), an event
// with arguments of many types, an event of a dynamic type and one of a type
// without a name are live, and the registry holds listeners.

#include <CorvaneEvent>
#include <EventHelper>

#include <QObject>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace subject
{
struct Opaque {
    int value = 0;
};

class Listener : public QObject
{};
} // namespace subject
Q_DECLARE_METATYPE(subject::Opaque)

using namespace subject;

// Memory as a debugger meets it in a broken program: bytes never written, in
// several patterns, and an event that was freed and whose block was reused.
extern "C" {
alignas(16) unsigned char corvane_garbage[4][512];
CorvaneEvent *corvane_freed = nullptr;
// An event too large to print whole: a text of 1,000,000 characters and
// 1,000 arguments.
CorvaneEvent *corvane_large = nullptr;
}

// Where the debugger stops, as in an event handler that got `delivered`.
extern "C" Q_DECL_EXPORT Q_NEVER_INLINE void corvane_stop_here(
    QEvent *delivered, CorvaneEvent *alarm, CorvaneEvent *opened, CorvaneEvent *unnamed, CorvaneEventArg *argument, EventHelper *registry)
{
    asm volatile("" : : "r"(delivered), "r"(alarm), "r"(opened), "r"(unnamed), "r"(argument), "r"(registry) : "memory");
}

int main()
{
    CorvaneEvent alarm(CorvaneEvent::alarmEvent,
        {CorvaneEventArg(QStringLiteral("severity"), 3), CorvaneEventArg(QStringLiteral("count"), 7u), CorvaneEventArg(QStringLiteral("big"), 4000000000u),
            CorvaneEventArg(QStringLiteral("offset"), qlonglong(-5000000000)), CorvaneEventArg(QStringLiteral("serial"), qulonglong(18000000000000000000u)),
            CorvaneEventArg(QStringLiteral("ratio"), 2.5), CorvaneEventArg(QStringLiteral("acknowledged"), true),
            CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door \"B\" open")), CorvaneEventArg(QStringLiteral("path"), QStringLiteral("C:\\temp")),
            CorvaneEventArg(QStringLiteral("label"),
                QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                                  "e \xe2\x9c\x93")),
            CorvaneEventArg(QStringLiteral("raw"),
                QByteArray("\x01"
                           "AB\"\\\x7f",
                    6)),
            CorvaneEventArg(QStringLiteral("nothing"), QVariant()), CorvaneEventArg(QStringLiteral("opaque"), QVariant::fromValue(Opaque{4}))});
    alarm.getFirstArgument();
    alarm.getNextArgument();

    const auto doorOpened = QEvent::Type(CorvaneEvent::createDynamicEvent(QStringLiteral("doorOpened")));
    CorvaneEvent opened(doorOpened);
    opened.getFirstArgument();
    CorvaneEvent unnamed(QEvent::Type(QEvent::User + 42), {CorvaneEventArg(QString(), QStringLiteral("no name\x7f"))});
    // An argument named as the child that carries an event's summary in MI,
    // one named as an index, and one without a name after it.
    CorvaneEvent summarised(QEvent::Type(QEvent::User + 44),
        {CorvaneEventArg(QStringLiteral("summary"), 1), CorvaneEventArg(QStringLiteral("[2]"), 2), CorvaneEventArg(QString(), 3)});

    Listener panel;
    QObject logger;
    EventHelper *registry = EventHelper::GetInstance();
    registry->RegisterListener(&panel, CorvaneEvent::alarmEvent);
    registry->RegisterListener(&logger, CorvaneEvent::alarmEvent);
    registry->RegisterListener(&logger, CorvaneEvent::updateWatcher);
    registry->RegisterListener(nullptr, doorOpened);
    registry->RegisterListener(&panel, QEvent::KeyPress);
    // A registry as a large runtime's, where CORVANE_CROWDED=TYPESxLISTENERS
    // asks for it: that many more event types, each with the same listeners.
    const QList<QByteArray> crowd = qgetenv("CORVANE_CROWDED").split('x');
    const int crowdTypes = crowd.value(0).toInt();
    const int crowdListeners = crowd.value(1).toInt();
    std::unique_ptr<QObject[]> crowded(new QObject[crowdListeners > 0 ? crowdListeners : 1]);
    for (int type = 0; type < crowdTypes; ++type) {
        for (int listener = 0; listener < crowdListeners; ++listener) {
            registry->RegisterListener(&crowded[listener], QEvent::Type(QEvent::User + 100 + type));
        }
    }
    // An event that is not a CorvaneEvent, and a reference to one that is.
    QEvent plain(QEvent::User);
    CorvaneEvent &held = alarm;

    quint32 noise = 12345;
    for (int i = 0; i < 512; ++i) {
        corvane_garbage[1][i] = 0xff;
        corvane_garbage[2][i] = 0xaa;
        noise = noise * 1103515245u + 12345u;
        corvane_garbage[3][i] = uchar(noise >> 16);
    }
    corvane_freed = new CorvaneEvent(alarm);
    delete corvane_freed;
    void *reused = std::malloc(sizeof(CorvaneEvent));
    std::memset(reused, 0x5a, sizeof(CorvaneEvent));
    QList<CorvaneEventArg> many{CorvaneEventArg(QStringLiteral("long"), QString(1000000, QLatin1Char('x')))};
    for (int i = 1; i < 1000; ++i) {
        many.append(CorvaneEventArg(QStringLiteral("n"), i));
    }
    CorvaneEvent large(QEvent::Type(QEvent::User + 43), many);
    corvane_large = &large;

    corvane_stop_here(&alarm, &alarm, &opened, &unnamed, alarm.getArgument(QStringLiteral("text")), EventHelper::GetInstance());
    asm volatile("" : : "r"(&summarised), "r"(&plain), "r"(&held) : "memory");
    std::free(reused);
    EventHelper::Kill();
    return 0;
}
