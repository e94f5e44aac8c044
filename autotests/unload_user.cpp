/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A module that uses every part of the library, loaded and unloaded by
// tst_unload. It leaves a registration in the registry and a value of the
// test's in the shared fallback argument, whose destruction at unload calls
// atUnload() below.

#include "unload_report.h"

#include <CorvaneEvent>
#include <EventHelper>

#include <QDebug>

namespace
{
void atUnload(UnloadReport *report)
{
    ++report->calls;
    report->idAtUnload = CorvaneEvent::getEventId(QStringLiteral("alarmEvent"));
    report->listenersAtUnload = int(EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent).size());
    EventHelper::Kill();
}
} // namespace

extern "C" Q_DECL_EXPORT bool exercise(UnloadReport *report, const QVariant &probe)
{
    bool ok = true;
    const auto check = [&ok](bool condition) {
        ok = ok && condition;
    };

    // The name table.
    const int created = CorvaneEvent::createDynamicEvent(QStringLiteral("unloadTest"));
    check(created != 0 && CorvaneEvent::getEventId(QStringLiteral("unloadTest")) == created);
    check(CorvaneEvent::getEventName(created) == QLatin1String("unloadTest"));

    // Events: built, copied, assigned, read and printed.
    CorvaneEvent event(
        CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3), CorvaneEventArg(QStringLiteral("text"), QStringLiteral("x"))});
    CorvaneEvent copy(event);
    CorvaneEvent assigned{QEvent::Type(created)};
    assigned = copy;
    check(assigned.getArgument(QStringLiteral("severity"))->getData() == QVariant(3));
    int walked = 0;
    for (CorvaneEventArg *arg = copy.getFirstArgument(); arg; arg = copy.getNextArgument()) {
        ++walked;
    }
    check(walked == 2);
    QString text;
    QDebug(&text) << event << *event.getArgument(QStringLiteral("text"));
    check(text.contains(QLatin1String("alarmEvent")));

    // The registry: ended once, and left with one registration.
    static QObject listener;
    EventHelper::GetInstance()->RegisterListener(&listener, CorvaneEvent::alarmEvent);
    EventHelper::GetInstance()->UnregisterListener(&listener, QEvent::None);
    EventHelper::GetInstance()->Clear();
    EventHelper::Kill();
    EventHelper::GetInstance()->RegisterListener(nullptr, CorvaneEvent::alarmEvent);

    // The test's value goes into the fallback argument, shared by all events.
    CorvaneEventArg *fallback = event.getArgument(QStringLiteral("missing"));
    check(fallback->getName() == QLatin1String("Null"));
    *fallback = CorvaneEventArg(QStringLiteral("probe"), probe);

    report->alarmEvent = CorvaneEvent::alarmEvent;
    report->atUnload = atUnload;
    return ok;
}
