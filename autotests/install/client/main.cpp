// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A program outside the project, built against an installed CorvaneEvent.

#include <CorvaneEvent/corvaneevent.h>
#include <CorvaneEvent>
#include <CorvaneEventArg>
#include <EventHelper>
#include <corvaneevent.h>
#include <eventhelper.h>

#include <QDebug>
#include <QObject>

#include <cstdio>

// Counts the failed checks for the whole run. A failed check does not stop the program, so one run
// reports them all, and main() turns the count into its exit status at the end.
static int failures = 0;

static void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += ok ? 0 : 1;
}

int main()
{
    // 7 is QEvent::KeyRelease, so this lookup covers one of Qt's own types, and the next one a
    // type of the library.
    check(CorvaneEvent::getEventId(QStringLiteral("keyReleaseEvent")) == 7, "keyReleaseEvent is 7");
    check(CorvaneEvent::getEventId(QStringLiteral("alarmEvent")) == CorvaneEvent::alarmEvent, "alarmEvent by name");
    check(CorvaneEvent::getEventName(CorvaneEvent::alarmEvent) == QLatin1String("alarmEvent"), "alarmEvent back to its name");

    CorvaneEvent event(
        CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3), CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door open"))});
    check(event.getArgument(QStringLiteral("severity"))->getData().toInt() == 3, "argument by name");
    check(event.getFirstArgument()->getName() == QLatin1String("severity"), "walk starts at the first argument");
    // The copy has to come after getFirstArgument() and before any getNextArgument(): the position
    // is then at "severity", so the copy's next argument is "text" and the one after that is null.
    CorvaneEvent copy(event);
    const CorvaneEventArg *next = copy.getNextArgument();
    check(next && next->getData().toString() == QLatin1String("Door open"), "a copy made mid-walk goes on from there");
    check(copy.getNextArgument() == nullptr, "the walk ends");
    qDebug() << event;

    const CorvaneEventArg severity = *event.getArgument(QStringLiteral("severity"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    check(severity.getMetaType() == QMetaType::fromType<int>(), "getMetaType is int");
#endif
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0) || QT_DEPRECATED_SINCE(6, 0)
    // Deprecated on Qt 6, as QVariant::Type is.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    check(int(severity.getType()) == QMetaType::Int, "getType is QVariant::Int");
    QT_WARNING_POP
#endif

#if CORVANEEVENT_VERSION >= CORVANEEVENT_VERSION_CHECK(1, 4, 0)
    check(CORVANEEVENT_VERSION == CORVANEEVENT_VERSION_CHECK(CORVANEEVENT_VERSION_MAJOR, CORVANEEVENT_VERSION_MINOR, CORVANEEVENT_VERSION_PATCH)
            && QStringLiteral(CORVANEEVENT_VERSION_STRING)
                == QStringLiteral("%1.%2.%3").arg(CORVANEEVENT_VERSION_MAJOR).arg(CORVANEEVENT_VERSION_MINOR).arg(CORVANEEVENT_VERSION_PATCH),
        "the version macros agree");
    // A full lower part must not carry into the part above it: 1.9.255 stays below 1.10.0, and
    // 1.255.255 below 2.0.0.
    check(CORVANEEVENT_VERSION_CHECK(1, 10, 0) > CORVANEEVENT_VERSION_CHECK(1, 9, 255)
            && CORVANEEVENT_VERSION_CHECK(2, 0, 0) > CORVANEEVENT_VERSION_CHECK(1, 255, 255) && CORVANEEVENT_VERSION < CORVANEEVENT_VERSION_CHECK(2, 0, 0),
        "CORVANEEVENT_VERSION_CHECK orders versions");
    const CorvaneEvent &reader = event;
    // Compares addresses, not values: the search must return the stored second argument itself,
    // not an equal one.
    check(reader.findArgument(u"text") == &*(reader.begin() + 1) && !reader.findArgument(u"none") && reader.end() - reader.begin() == 2, "const reads");
    check(event.getArgument(u"none") == CorvaneEvent::nullArgument(), "a miss is nullArgument()");
#else
#error "the installed headers say they are older than 1.4.0"
#endif

    // Declared before the registration and destroyed only when main() returns, so it outlives the
    // Kill() below. The expected count of 1 holds because nothing earlier here registers for
    // alarmEvent.
    QObject listener;
    EventHelper::GetInstance()->RegisterListener(&listener, CorvaneEvent::alarmEvent);
    check(EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent).size() == 1, "listener registered");
    EventHelper::Kill();

    // Returns 1 rather than the count, because many systems keep only the low eight bits of an
    // exit status and 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
