/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// EventHelper::Deliver() and Post(): every listener of the type gets the
// event once, in registration order, also while handlers change the
// registry and delete one another; ASan and valgrind see any listener
// reached after its deletion.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace
{
// Drives a shared registry with listeners that write "name:n" to a string log, then compares that
// log and the returned counts with the expected ones. Direct delivery runs the handlers before the
// call returns, so a handler can check, nest or disturb a delivery that is still going on. Posting
// queues copies instead, so that test has to run the main event loop and wait for a worker thread.
// The registry is shared by the tests and is dropped after each of them.
const QEvent::Type alarmType = QEvent::Type(QEvent::User + 41);

// Records what reaches it, and runs @c react the first time.
class Listener : public QObject
{
public:
    // The log is borrowed, not owned, so it has to outlive the listener; the tests declare the log
    // first for that reason.
    explicit Listener(QString name, QStringList *log)
        : log(log)
    {
        setObjectName(std::move(name));
    }
    std::function<void()> react;
    QStringList *log;
    // Null until the first event arrives, then the thread that handled the latest one.
    QAtomicPointer<QThread> thread;

protected:
    // Casts without looking at the type, so a listener here may only be sent a CorvaneEvent with
    // an argument "n"; findArgument() answers a miss with null. Listener "b" and n = 1 give "b:1".
    void customEvent(QEvent *event) override
    {
        const auto *corvane = static_cast<const CorvaneEvent *>(event);
        log->append(objectName() + QLatin1Char(':') + corvane->findArgument(u"n")->getData().toString());
        // Stored after the log entry is written, so a thread that loads this pointer with acquire
        // and finds it set also sees the entry.
        thread.storeRelease(QThread::currentThread());
        if (react) {
            // Moved out and cleared before the call, because the handler may deliver to this same
            // listener again and would otherwise run itself without end. The local copy also keeps
            // the closure alive while it runs.
            const auto once = std::move(react);
            react = nullptr;
            once();
        }
    }
};
} // namespace

class DeliveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and each data row, also when a failed check has
    // returned early.
    void cleanup() { EventHelper::Kill(); }

    void inRegistrationOrder()
    {
        QStringList log;
        Listener a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log);
        EventHelper *registry = EventHelper::GetInstance();
        registry->RegisterListener(&b, alarmType);
        registry->RegisterListener(&a, alarmType);
        registry->RegisterListener(&b, alarmType); // twice: gets it twice
        registry->RegisterListener(nullptr, alarmType);
        CorvaneEvent event(alarmType, {CorvaneEventArg(QStringLiteral("n"), 1)});
        // Counts deliveries, not distinct listeners: b twice and a once make 3, and the null
        // registration adds nothing.
        QCOMPARE(registry->Deliver(&event), 3);
        QCOMPARE(log, (QStringList{QStringLiteral("b:1"), QStringLiteral("a:1"), QStringLiteral("b:1")}));
        // Needs no argument "n", since no listener is registered for this type and no handler
        // reads it.
        CorvaneEvent other(QEvent::Type(alarmType + 1));
        QCOMPARE(registry->Deliver(&other), 0);
    }

    // Deliver() on behalf of a source: IsDelivering() says so to every
    // listener, through a nested delivery and after the source is gone, in
    // the delivering thread only, and no more once Deliver() returns.
    void onBehalfOfASource()
    {
        QStringList log;
        Listener first(QStringLiteral("first"), &log), second(QStringLiteral("second"), &log), nested(QStringLiteral("nested"), &log);
        EventHelper *registry = EventHelper::GetInstance();
        registry->RegisterListener(&first, alarmType);
        registry->RegisterListener(&second, alarmType);
        registry->RegisterListener(&nested, QEvent::Type(alarmType + 1));
        auto source = std::make_unique<QObject>();
        QObject *const sourceSeen = source.get();
        CorvaneEvent event(alarmType, {CorvaneEventArg(QStringLiteral("n"), 1)});
        CorvaneEvent inner(QEvent::Type(alarmType + 1), {CorvaneEventArg(QStringLiteral("n"), 2)});
        // Where each check is made: whether it is delivering, and the source given.
        QStringList seen;
        const auto check = [&seen](const char *where, const QEvent *checked) {
            // Starts non-null and is never dereferenced, so an entry ending in "null" shows that
            // IsDelivering() itself stored the null.
            QObject *from = reinterpret_cast<QObject *>(&seen); // overwritten
            const bool delivering = EventHelper::IsDelivering(checked, &from);
            seen << QString::fromLatin1(where) + QLatin1Char(delivering ? '+' : '-') + QLatin1String(from ? "source" : "null");
        };
        first.react = [&] {
            check("first", &event);
            QCOMPARE(source.get(), sourceSeen);
            // The inner delivery names first as its source, while the outer event is still being
            // delivered on behalf of the other object.
            registry->Deliver(&inner, &first);
            // Starts true, so "thread-" can only come from the answer given in the other thread.
            // wait() makes the result readable here.
            bool elsewhere = true;
            std::unique_ptr<QThread> thread(QThread::create([&] { elsewhere = EventHelper::IsDelivering(&event); }));
            thread->start();
            thread->wait();
            seen << (elsewhere ? QStringLiteral("thread+") : QStringLiteral("thread-"));
            // Destroys the source between two listeners of one delivery: second is still reached,
            // but sees "second+null".
            source.reset();
        };
        nested.react = [&] {
            check("nested/outer", &event);
            check("nested/inner", &inner);
        };
        second.react = [&] { check("second", &event); };
        // The nested listener is not counted, as it was reached by the inner call.
        QCOMPARE(registry->Deliver(&event, source.get()), 2);
        check("after", &event);
        QCOMPARE(seen, (QStringList{QStringLiteral("first+source"), QStringLiteral("nested/outer+source"), QStringLiteral("nested/inner+source"),
                                    QStringLiteral("thread-"), QStringLiteral("second+null"), QStringLiteral("after-null")}));
        QCOMPARE(log, (QStringList{QStringLiteral("first:1"), QStringLiteral("nested:2"), QStringLiteral("second:1")}));
    }

    // What an earlier handler does to the registry and to the listeners.
    void handlersChangeTheRegistry_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        // The count returned by the outer Deliver() only, so the row that delivers again still
        // expects 3 although six entries are logged.
        QTest::addColumn<int>("reached");
        // a reacts; b and c come after it.
        QTest::newRow("a deletes b") << 0 << QStringList{QStringLiteral("a:1"), QStringLiteral("c:1")} << 2;
        QTest::newRow("a deletes b and c") << 1 << QStringList{QStringLiteral("a:1")} << 1;
        QTest::newRow("a unregisters b, which the copy still holds") << 2
                                                                     << QStringList{QStringLiteral("a:1"), QStringLiteral("b:1"), QStringLiteral("c:1")} << 3;
        QTest::newRow("a registers d, which the copy does not hold") << 3
                                                                     << QStringList{QStringLiteral("a:1"), QStringLiteral("b:1"), QStringLiteral("c:1")} << 3;
        QTest::newRow("a delivers again, inside") << 4
                                                  << QStringList{QStringLiteral("a:1"), QStringLiteral("a:2"), QStringLiteral("b:2"), QStringLiteral("c:2"),
                                                                 QStringLiteral("b:1"), QStringLiteral("c:1")} << 3;
    }

    void handlersChangeTheRegistry()
    {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        QFETCH(int, reached);
        QStringList log;
        Listener a(QStringLiteral("a"), &log);
        // b and c are on the heap because a's handler may delete them in the middle of the
        // delivery.
        auto *b = new Listener(QStringLiteral("b"), &log);
        auto *c = new Listener(QStringLiteral("c"), &log);
        Listener d(QStringLiteral("d"), &log);
        EventHelper *registry = EventHelper::GetInstance();
        for (QObject *listener : {static_cast<QObject *>(&a), static_cast<QObject *>(b), static_cast<QObject *>(c)}) {
            registry->RegisterListener(listener, alarmType);
        }
        // A deleted listener leaves the registry as its owner does.
        const auto destroy = [registry](Listener *&listener) {
            registry->UnregisterListener(listener, QEvent::None);
            delete listener;
            listener = nullptr;
        };
        a.react = [&] {
            switch (change) {
            case 0:
                destroy(b);
                break;
            case 1:
                destroy(b);
                destroy(c);
                break;
            case 2:
                registry->UnregisterListener(b, alarmType);
                break;
            case 3:
                registry->RegisterListener(&d, alarmType);
                break;
            default: {
                CorvaneEvent inner(alarmType, {CorvaneEventArg(QStringLiteral("n"), 2)});
                // Runs to its end before the outer delivery goes on to b, hence a:1, a:2, b:2,
                // c:2, b:1, c:1. a does not react to the second event, as its reaction is already
                // cleared.
                registry->Deliver(&inner);
            }
            }
        };
        CorvaneEvent event(alarmType, {CorvaneEventArg(QStringLiteral("n"), 1)});
        QCOMPARE(registry->Deliver(&event), reached);
        QCOMPARE(log, expected);
        registry->UnregisterListener(&a, QEvent::None);
        registry->UnregisterListener(&d, QEvent::None);
        if (b) {
            destroy(b);
        }
        if (c) {
            destroy(c);
        }
    }

    // A copy to each listener, delivered in its own thread by its loop;
    // none to one deleted before then.
    void posted()
    {
        QStringList log;
        QStringList thereLog; // written in the worker, read once it ends
        QThread worker;
        worker.start();
        Listener here(QStringLiteral("here"), &log);
        auto there = std::make_unique<Listener>(QStringLiteral("there"), &thereLog);
        auto gone = std::make_unique<Listener>(QStringLiteral("gone"), &log);
        // Done before posting, because a posted event is handled in the thread its receiver lives
        // in.
        there->moveToThread(&worker);
        EventHelper *registry = EventHelper::GetInstance();
        registry->RegisterListener(&here, alarmType);
        registry->RegisterListener(there.get(), alarmType);
        registry->RegisterListener(gone.get(), alarmType);
        {
            const CorvaneEvent event(alarmType, {CorvaneEventArg(QStringLiteral("n"), 7)});
            QCOMPARE(registry->Post(event), 3);
        } // the copies outlive it
        // here and gone live in this thread, whose event loop has not run since Post(). The worker
        // may already be writing thereLog, so that one is not read yet.
        QVERIFY(log.isEmpty());
        registry->UnregisterListener(gone.get(), QEvent::None);
        // Destroying a QObject discards the events still queued for it, so "gone:7" never appears
        // although Post() counted 3.
        gone.reset();
        // QTRY_COMPARE runs the event loop while it waits, which is what delivers the copy for
        // here.
        QTRY_COMPARE(here.thread.loadAcquire(), QThread::currentThread());
        QTRY_COMPARE(there->thread.loadAcquire(), &worker);
        // Only after there has handled its copy, since a loop told to quit earlier could end with
        // the event still queued. Once wait() succeeds, thereLog can be read and there destroyed
        // from this thread.
        worker.quit();
        QVERIFY(worker.wait());
        QCOMPARE(log, QStringList{QStringLiteral("here:7")});
        QCOMPARE(thereLog, QStringList{QStringLiteral("there:7")});
        registry->UnregisterListener(&here, QEvent::None);
        registry->UnregisterListener(there.get(), QEvent::None);
    }
};

// Creates a QCoreApplication, which the main thread's event loop in posted() needs, without
// requiring a display.
QTEST_GUILESS_MAIN(DeliveryTest)

#include "tst_delivery.moc"
