/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The listener registry, observed through GetListeners.

#include "testmain.h"

#include <CorvaneEvent>
#include <EventHelper>

#include <QTest>

#include <new>

namespace
{
using Listeners = QVector<QObject *>;

// Checks the lists of QObject pointers that EventHelper keeps per event type: the tests register
// and unregister, then compare GetListeners with an expected vector, order included. All of them
// work on one process-wide instance, which init() discards before each test, so whatever a test
// expects it has registered itself. The types t1 to t3 and the objects a, b and c serve only as
// keys and distinct addresses; no event is sent.
const QEvent::Type t1 = QEvent::Type(QEvent::User + 1);
const QEvent::Type t2 = QEvent::Type(QEvent::User + 2);
const QEvent::Type t3 = QEvent::Type(QEvent::User + 3);

EventHelper *registry()
{
    // Asked anew on each call, so no test goes on using a pointer that a Kill has made stale.
    return EventHelper::GetInstance();
}

// A copy of the registry cannot be destroyed (only Kill destroys, and only
// the instance), so the tests build their copies in static storage. Copying
// is deprecated, and still does what it did.
EventHelper *copyOfRegistry()
{
    // One buffer for the whole process: a second call would construct over the first copy, whose
    // destructor has not run. Only copiesChangeIndependently calls this, and once. The alignas is
    // needed because an unsigned char array alone guarantees no alignment for the object.
    alignas(EventHelper) static unsigned char storage[sizeof(EventHelper)];
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return new (storage) EventHelper(*registry());
    QT_WARNING_POP
}
} // namespace

// The listeners are members, so their addresses stay valid and distinct from the building of the
// data rows until the last test has run.
class EventHelperTest : public QObject
{
    Q_OBJECT

    QObject a, b, c;

private Q_SLOTS:
    // QTest calls this before every data row as well as before every plain test, so rows of
    // unregisterOneType do not add to each other's lists.
    void init()
    {
        EventHelper::Kill();
    }

    void cleanupTestCase()
    {
        // init() only clears up before a test; the instance left by the last one has to go here.
        EventHelper::Kill();
    }

    void singleton()
    {
        EventHelper *instance = EventHelper::GetInstance();
        QVERIFY(instance);
        QCOMPARE(EventHelper::GetInstance(), instance);
        instance->RegisterListener(&a, t1);
        QCOMPARE(EventHelper::GetInstance()->GetListeners(t1), Listeners{&a});

        EventHelper::Kill();
        EventHelper::Kill(); // the second does nothing
        EventHelper *fresh = EventHelper::GetInstance();
        QVERIFY(fresh);
        // The empty list shows that the instance is new. Comparing addresses would not, as the
        // allocator may hand out the same one again.
        QCOMPARE(fresh->GetListeners(t1), Listeners{});
        QCOMPARE(EventHelper::GetInstance(), fresh);
    }

    void registrationOrderAndDuplicates()
    {
        registry()->RegisterListener(&a, t1);
        registry()->RegisterListener(&b, t1);
        registry()->RegisterListener(&a, t1);
        registry()->RegisterListener(nullptr, t1);
        // A list, not a set: the second registration of a adds a second entry, and null is stored
        // like any other pointer.
        QCOMPARE(registry()->GetListeners(t1), (Listeners{&a, &b, &a, nullptr}));
        QCOMPARE(registry()->GetListeners(t2), Listeners{});
    }

    void unregisterOneType_data()
    {
        QTest::addColumn<Listeners>("registered");
        QTest::addColumn<QObject *>("removed");
        QTest::addColumn<Listeners>("left");
        QObject *pa = &a, *pb = &b, *pc = &c;
        QTest::newRow("middle") << Listeners{pa, pb, pc} << pb << Listeners{pa, pc};
        QTest::newRow("first") << Listeners{pa, pb, pc} << pa << Listeners{pb, pc};
        QTest::newRow("last") << Listeners{pa, pb, pc} << pc << Listeners{pa, pb};
        QTest::newRow("twice, once removed") << Listeners{pa, pa} << pa << Listeners{pa};
        // Only the first match goes: {a, b, a, c} without a is {b, a, c}, the later a keeping its
        // place behind b.
        QTest::newRow("earliest of two") << Listeners{pa, pb, pa, pc} << pa << Listeners{pb, pa, pc};
        QTest::newRow("not registered") << Listeners{pa, pb} << pc << Listeners{pa, pb};
        // The cast gives the value the column's type; a bare nullptr would be streamed as
        // std::nullptr_t.
        QTest::newRow("null") << Listeners{nullptr, pa} << static_cast<QObject *>(nullptr) << Listeners{pa};
        QTest::newRow("only one") << Listeners{pa} << pa << Listeners{};
    }

    void unregisterOneType()
    {
        QFETCH(Listeners, registered);
        QFETCH(QObject *, removed);
        QFETCH(Listeners, left);
        for (QObject *listener : registered) {
            registry()->RegisterListener(listener, t1);
        }
        // An entry for the same object under another type, which must survive the removal under
        // t1. In the row "not registered" it is the only entry c has.
        registry()->RegisterListener(removed, t2);
        registry()->UnregisterListener(removed, t1);
        QCOMPARE(registry()->GetListeners(t1), left);
        QCOMPARE(registry()->GetListeners(t2), Listeners{removed});
    }

    void unregisterUnknownTypeChangesNothing()
    {
        registry()->RegisterListener(&a, t1);
        registry()->UnregisterListener(&a, t2);
        QCOMPARE(registry()->GetListeners(t1), Listeners{&a});
        QCOMPARE(registry()->GetListeners(t2), Listeners{});
    }

    void unregisterFromEveryType()
    {
        registry()->RegisterListener(&a, t1);
        registry()->RegisterListener(&b, t1);
        registry()->RegisterListener(&a, t2);
        registry()->RegisterListener(&a, t3);
        registry()->RegisterListener(&c, t3);
        registry()->RegisterListener(&a, t3);
        // None stands for every type, yet takes out one entry per type: t3 goes from {a, c, a} to
        // {c, a}.
        registry()->UnregisterListener(&a, QEvent::None);
        QCOMPARE(registry()->GetListeners(t1), Listeners{&b});
        QCOMPARE(registry()->GetListeners(t2), Listeners{});
        QCOMPARE(registry()->GetListeners(t3), (Listeners{&c, &a}));
        registry()->UnregisterListener(&b, QEvent::None);
        // By now b is registered nowhere, so this call must change nothing.
        registry()->UnregisterListener(&b, QEvent::None);
        QCOMPARE(registry()->GetListeners(t1), Listeners{});
        QCOMPARE(registry()->GetListeners(t3), (Listeners{&c, &a}));
    }

    // Type 0 is an ordinary key when registering, and "every type" when
    // unregistering, which includes the entry kept under 0.
    void typeZero()
    {
        registry()->RegisterListener(&a, QEvent::None);
        registry()->RegisterListener(&b, QEvent::None);
        registry()->RegisterListener(&a, t1);
        QCOMPARE(registry()->GetListeners(QEvent::None), (Listeners{&a, &b}));
        QCOMPARE(registry()->GetListeners(t1), Listeners{&a});
        registry()->UnregisterListener(&a, QEvent::None);
        QCOMPARE(registry()->GetListeners(QEvent::None), Listeners{&b});
        QCOMPARE(registry()->GetListeners(t1), Listeners{});
    }

    void clear()
    {
        registry()->RegisterListener(&a, t1);
        registry()->RegisterListener(&b, t2);
        // Kept to show that Clear empties the instance in place, where Kill would end it.
        EventHelper *instance = registry();
        instance->Clear();
        QCOMPARE(registry(), instance);
        QCOMPARE(registry()->GetListeners(t1), Listeners{});
        QCOMPARE(registry()->GetListeners(t2), Listeners{});
        registry()->RegisterListener(&c, t1);
        QCOMPARE(registry()->GetListeners(t1), Listeners{&c});
    }

    void listenersAreACopy()
    {
        registry()->RegisterListener(&a, t1);
        const Listeners snapshot = registry()->GetListeners(t1);
        registry()->RegisterListener(&b, t1);
        registry()->UnregisterListener(&a, t1);
        QCOMPARE(snapshot, Listeners{&a});
        // The snapshot has to outlive even the registry it came from.
        EventHelper::Kill();
        QCOMPARE(snapshot, Listeners{&a});
    }

    void copiesChangeIndependently()
    {
        registry()->RegisterListener(&a, t1);
        registry()->RegisterListener(&b, t2);
        EventHelper *copy = copyOfRegistry();
        QCOMPARE(copy->GetListeners(t1), Listeners{&a});

        // The source changes; the copy does not.
        registry()->RegisterListener(&c, t1);
        registry()->UnregisterListener(&b, t2);
        QCOMPARE(copy->GetListeners(t1), Listeners{&a});
        QCOMPARE(copy->GetListeners(t2), Listeners{&b});

        // The copy changes; the source does not.
        copy->UnregisterListener(&a, QEvent::None);
        // The copy now holds nothing under t1, b under t2 and c under t3, which is what the
        // assignment below must carry over.
        copy->RegisterListener(&c, t3);
        QCOMPARE(registry()->GetListeners(t1), (Listeners{&a, &c}));
        QCOMPARE(registry()->GetListeners(t3), Listeners{});

        // Assignment replaces the whole table, and stays independent too.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        *registry() = *copy;
        QT_WARNING_POP
        QCOMPARE(registry()->GetListeners(t1), Listeners{});
        // The source had dropped b and held a and c under t1; b is back and t1 is empty, so
        // nothing was merged.
        QCOMPARE(registry()->GetListeners(t2), Listeners{&b});
        QCOMPARE(registry()->GetListeners(t3), Listeners{&c});
        copy->Clear();
        QCOMPARE(registry()->GetListeners(t3), Listeners{&c});
        registry()->Clear();
    }

    // The registry never touches a listener, so a deleted one can still be
    // taken out; run under AddressSanitizer this proves it is never read.
    void deletedListener()
    {
        auto *gone = new QObject;
        registry()->RegisterListener(gone, t1);
        registry()->RegisterListener(gone, t2);
        registry()->RegisterListener(&a, t1);
        delete gone;
        registry()->UnregisterListener(gone, t1);
        QCOMPARE(registry()->GetListeners(t1), Listeners{&a});
        // The exact-type removal came first; this takes the path through every type with the same
        // dangling pointer, still listed under t2.
        registry()->UnregisterListener(gone, QEvent::None);
        QCOMPARE(registry()->GetListeners(t2), Listeners{});
    }

    void catalogueTypes()
    {
        // Three origins of a type number are mixed: a library constant, one minted at run time and
        // one of Qt's own. Removal through None must reach a under the first two and leave b under
        // KeyPress.
        registry()->RegisterListener(&a, CorvaneEvent::alarmEvent);
        const int dynamic = CorvaneEvent::createDynamicEvent(QStringLiteral("registryTestEvent"));
        registry()->RegisterListener(&a, QEvent::Type(dynamic));
        registry()->RegisterListener(&b, QEvent::KeyPress);
        registry()->UnregisterListener(&a, QEvent::None);
        QCOMPARE(registry()->GetListeners(CorvaneEvent::alarmEvent), Listeners{});
        QCOMPARE(registry()->GetListeners(QEvent::Type(dynamic)), Listeners{});
        QCOMPARE(registry()->GetListeners(QEvent::KeyPress), Listeners{&b});
    }
};

CORVANE_TEST_APPLESS_MAIN(EventHelperTest)

#include "tst_eventhelper.moc"
