/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// One event, end to end: listeners register for event types, a producer
// builds an alarm event and hands it to every object registered for it, and
// the listeners read its arguments by name and by walking them. Last, a
// worker thread posts alarms to the same listeners, which read them in the
// main thread.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

static QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A module of the runtime that wants to hear about some event types.
class Listener : public QObject
{
public:
    explicit Listener(const QString &name)
    {
        setObjectName(name);
    }

protected:
    void customEvent(QEvent *event) override
    {
        auto *alarm = dynamic_cast<CorvaneEvent *>(event);
        if (!alarm) {
            return;
        }
        out() << "  " << objectName() << " got " << CorvaneEvent::getEventName(alarm->type()) << " (" << alarm->type() << ")" << '\n';

        // By name. A missing argument is answered with a shared stand-in
        // named "Null", never with a null pointer; only its address,
        // CorvaneEvent::nullArgument(), tells it from a real argument.
        // A literal name as u"..." is looked up with no QString made, and
        // getIf<QString>() reads a text in place (null where the value is
        // not a QString).
        const CorvaneEventArg *severity = alarm->getArgument(u"severity");
        const QString *station = alarm->getArgument(u"station")->getIf<QString>();
        const CorvaneEventArg *operatorName = alarm->getArgument(u"operator");
        out() << "    severity = " << severity->value<int>() << ", station " << (station ? *station : QStringLiteral("unknown")) << ", operator "
              << (operatorName == CorvaneEvent::nullArgument() ? QStringLiteral("not given") : operatorName->value<QString>()) << '\n';

        // In order, with the event's cursor.
        out() << "    all:";
        for (const CorvaneEventArg *arg = alarm->getFirstArgument(); arg; arg = alarm->getNextArgument()) {
            out() << ' ' << arg->getName() << '=' << arg->value<QString>();
        }
        out() << '\n';
        describe(*alarm);
        out().flush();
    }

private:
    // A reader that is handed a const event: findArgument() answers null on
    // a miss, and a range-for walks the arguments without the event's cursor.
    static void describe(const CorvaneEvent &event)
    {
        const CorvaneEventArg *text = event.findArgument(u"text");
        out() << "    const read: text " << (text ? text->value<QString>() : QStringLiteral("none")) << ", arguments:";
        for (const CorvaneEventArg &arg : event) {
            out() << ' ' << arg.getName();
        }
        out() << '\n';
    }
};

static void showListeners(const char *label, QEvent::Type type)
{
    out() << "  " << label << ':';
    const QVector<QObject *> listeners = EventHelper::GetInstance()->GetListeners(type);
    for (const QObject *listener : listeners) {
        out() << ' ' << listener->objectName();
    }
    out() << (listeners.isEmpty() ? " (none)\n" : "\n");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    out() << "Event types are fixed when the library loads:\n"
          << "  alarmEvent = " << CorvaneEvent::alarmEvent << ", userInactive = " << CorvaneEvent::userInactive << '\n'
          << "  getEventId(\"alarmEvent\") = " << CorvaneEvent::getEventId(QStringLiteral("alarmEvent")) << '\n'
          << "  getEventId(\"keyReleaseEvent\") = " << CorvaneEvent::getEventId(QStringLiteral("keyReleaseEvent")) << '\n'
          << "  getEventId(\"noSuchEvent\") = " << CorvaneEvent::getEventId(QStringLiteral("noSuchEvent")) << '\n';
    const int doorOpened = CorvaneEvent::createDynamicEvent(QStringLiteral("doorOpened"));
    out() << "  createDynamicEvent(\"doorOpened\") = " << doorOpened << ", and back: getEventName(" << doorOpened
          << ") = " << CorvaneEvent::getEventName(doorOpened) << "\n\n";

    Listener panel(QStringLiteral("panel"));
    Listener logger(QStringLiteral("logger"));
    Listener buzzer(QStringLiteral("buzzer"));

    EventHelper *registry = EventHelper::GetInstance();
    registry->RegisterListener(&panel, CorvaneEvent::alarmEvent);
    registry->RegisterListener(&logger, CorvaneEvent::alarmEvent);
    registry->RegisterListener(&logger, CorvaneEvent::userInactive);
    registry->RegisterListener(&buzzer, QEvent::Type(doorOpened));
    out() << "Registered:\n";
    showListeners("alarmEvent", CorvaneEvent::alarmEvent);
    showListeners("userInactive", CorvaneEvent::userInactive);
    showListeners("doorOpened", QEvent::Type(doorOpened));

    CorvaneEvent alarm(CorvaneEvent::alarmEvent,
        {CorvaneEventArg(QStringLiteral("severity"), 3), CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Door open")),
            CorvaneEventArg(QStringLiteral("station"), QStringLiteral("B-12"))});

    out() << "\nSent to every alarmEvent listener:\n";
    out().flush();
    registry->Deliver(&alarm);

    out() << "\nPosted, one copy per listener, delivered by the event loop:\n";
    out().flush();
    registry->Post(alarm);
    QCoreApplication::sendPostedEvents();

    // A const copy shares the registry's list; a range-for over the
    // non-const temporary would copy the whole list.
    const QVector<QObject *> listeners = registry->GetListeners(CorvaneEvent::alarmEvent);

    // A worker thread, such as a module doing equipment I/O, posts alarms to
    // listeners that live in the main thread. The registry and the name
    // table belong to the main thread, so the main thread reads the list and
    // hands the worker a copy; the worker posts a heap copy of each event to
    // every listener, and Qt deletes each one once it is delivered.
    out() << "\nPosted from a worker thread, read in the main thread:\n";
    out().flush();
    QThread *equipment = QThread::create([listeners] {
        const CorvaneEvent pressure(CorvaneEvent::alarmEvent,
            {CorvaneEventArg(QStringLiteral("severity"), 2), CorvaneEventArg(QStringLiteral("text"), QStringLiteral("Pressure low")),
                CorvaneEventArg(QStringLiteral("station"), QStringLiteral("C-3"))});
        for (QObject *listener : listeners) {
            QCoreApplication::postEvent(listener, new CorvaneEvent(pressure));
        }
    });
    // Once the worker is done, the event loop delivers what it posted and
    // then quits.
    QObject::connect(equipment, &QThread::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    equipment->start();
    app.exec();
    delete equipment;

    out() << "\nlogger unregisters from every type:\n";
    registry->UnregisterListener(&logger, QEvent::None);
    showListeners("alarmEvent", CorvaneEvent::alarmEvent);
    showListeners("userInactive", CorvaneEvent::userInactive);

    EventHelper::Kill();
    out() << "\nRegistry ended.\n";
    return 0;
}
