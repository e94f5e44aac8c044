/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Events and their arguments: look-up by name, the cursor, copying, and the
// lifetime of the pointers the reading calls hand out.

#include <CorvaneEvent>

#include <QTest>

namespace
{
struct Opaque {
    int value = 0;
    bool operator==(const Opaque &other) const
    {
        return value == other.value;
    }
};
} // namespace
Q_DECLARE_METATYPE(Opaque)

namespace
{
const QEvent::Type someType = QEvent::Type(QEvent::User + 7);

// Three arguments, the first and the last with the same name.
QList<CorvaneEventArg> aba()
{
    return {CorvaneEventArg(QStringLiteral("a"), 1), CorvaneEventArg(QStringLiteral("b"), QStringLiteral("two")), CorvaneEventArg(QStringLiteral("a"), 3)};
}

// The shared answer of a failed look-up, as any event gives it.
CorvaneEventArg *nullArgument()
{
    CorvaneEvent none(someType);
    return none.getArgument(QStringLiteral("missing"));
}

// Walks `event` from the start and returns what it handed out, stopping at
// the first null.
QVector<CorvaneEventArg *> walk(CorvaneEvent &event)
{
    QVector<CorvaneEventArg *> seen;
    for (CorvaneEventArg *arg = event.getFirstArgument(); arg; arg = event.getNextArgument()) {
        seen.append(arg);
    }
    return seen;
}
} // namespace

class EventTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullArgumentIsShared()
    {
        CorvaneEventArg *shared = nullArgument();
        QVERIFY(shared);
        QCOMPARE(shared->getName(), QStringLiteral("Null"));
        QCOMPARE(shared->getType(), QVariant::Int);
        QCOMPARE(shared->getData(), QVariant(0));
        QVERIFY(shared->getData().isValid());

        CorvaneEvent other(CorvaneEvent::alarmEvent, aba());
        QCOMPARE(other.getArgument(QStringLiteral("zzz")), shared);
    }

    void emptyEvent()
    {
        CorvaneEvent event(someType);
        QCOMPARE(event.type(), someType);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getFirstArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getArgument(QStringLiteral("a")), nullArgument());
        QCOMPARE(event.getArgument(QString()), nullArgument());

        CorvaneEvent fromEmptyList(someType, {});
        QCOMPARE(fromEmptyList.getFirstArgument(), nullptr);
    }

    void walkReturnsEachArgumentOnce()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        CorvaneEventArg *second = event.getNextArgument();
        CorvaneEventArg *third = event.getNextArgument();
        QVERIFY(first && second && third);
        QCOMPARE(first->getData(), QVariant(1));
        QCOMPARE(second->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(third->getData(), QVariant(3));
        QCOMPARE(third->getName(), QStringLiteral("a"));
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        // Restarting hands out the same arguments again.
        QCOMPARE(walk(event), (QVector<CorvaneEventArg *>{first, second, third}));
        QCOMPARE(event.getNextArgument(), nullptr);
    }

    void nextWithoutFirstStartsAtTheFirst()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *start = event.getNextArgument();
        QCOMPARE(start, event.getArgument(QStringLiteral("a")));
        QCOMPARE(event.getNextArgument()->getName(), QStringLiteral("b"));
    }

    void getArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index"); // in walk order; -1 for the shared answer
        QTest::newRow("first of two") << QStringLiteral("a") << 0;
        QTest::newRow("single") << QStringLiteral("b") << 1;
        QTest::newRow("upper case") << QStringLiteral("A") << -1;
        QTest::newRow("absent") << QStringLiteral("c") << -1;
        QTest::newRow("longer") << QStringLiteral("ab") << -1;
        QTest::newRow("empty") << QString(QLatin1String("")) << -1;
        QTest::newRow("null") << QString() << -1;
        QTest::newRow("Null") << QStringLiteral("Null") << -1;
    }

    void getArgument()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        CorvaneEvent event(someType, aba());
        const QVector<CorvaneEventArg *> args = walk(event);
        QCOMPARE(event.getArgument(name), index < 0 ? nullArgument() : args.at(index));
    }

    void getArgumentKeepsTheCursor()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        QCOMPARE(event.getArgument(QStringLiteral("a")), first);
        QCOMPARE(event.getArgument(QStringLiteral("nothing")), nullArgument());
        QCOMPARE(event.getNextArgument()->getName(), QStringLiteral("b"));
        QCOMPARE(event.getArgument(QStringLiteral("b"))->getName(), QStringLiteral("b"));
        QCOMPARE(event.getNextArgument()->getData(), QVariant(3));
        QCOMPARE(event.getNextArgument(), nullptr);
    }

    void emptyAndNullNameAreTheSame()
    {
        CorvaneEvent event(someType, {CorvaneEventArg(QStringLiteral("x"), 1), CorvaneEventArg(QString(), 2)});
        CorvaneEventArg *byNull = event.getArgument(QString());
        QVERIFY(byNull != nullArgument());
        QCOMPARE(byNull->getData(), QVariant(2));
        QCOMPARE(event.getArgument(QLatin1String("")), byNull);
    }

    // Only the pointer tells a missing argument from a real one named "Null".
    void realArgumentNamedNull()
    {
        CorvaneEvent event(someType, {CorvaneEventArg(QStringLiteral("Null"), QStringLiteral("real"))});
        CorvaneEventArg *real = event.getArgument(QStringLiteral("Null"));
        QVERIFY(real != nullArgument());
        QCOMPARE(real->getData(), QVariant(QStringLiteral("real")));
        QCOMPARE(event.getArgument(QStringLiteral("null")), nullArgument());
    }

    void getType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("invalid") << QVariant() << int(QVariant::Invalid);
        QTest::newRow("int") << QVariant(0) << int(QVariant::Int);
        QTest::newRow("string") << QVariant(QStringLiteral("s")) << int(QVariant::String);
        QTest::newRow("empty string") << QVariant(QString()) << int(QVariant::String);
        QTest::newRow("double") << QVariant(1.5) << int(QVariant::Double);
        QTest::newRow("bool") << QVariant(true) << int(QVariant::Bool);
        QTest::newRow("byte array") << QVariant(QByteArray("b")) << int(QVariant::ByteArray);
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << int(QVariant::List);
        QTest::newRow("user type") << QVariant::fromValue(Opaque{4}) << int(QVariant::UserType);
    }

    void getType()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        const CorvaneEventArg arg(QStringLiteral("v"), value);
        QCOMPARE(int(arg.getType()), type);
        QCOMPARE(arg.getData(), value);
        QCOMPARE(arg.getName(), QStringLiteral("v"));
    }

    void argumentAssignment()
    {
        CorvaneEventArg arg(QStringLiteral("from"), 1);
        const CorvaneEventArg other(QStringLiteral("to"), QStringLiteral("x"));
        arg = other;
        QCOMPARE(arg.getName(), QStringLiteral("to"));
        QCOMPARE(arg.getType(), QVariant::String);
        const CorvaneEventArg copy(arg);
        QCOMPARE(copy.getData(), QVariant(QStringLiteral("x")));
    }

    void copyMidWalk_data()
    {
        QTest::addColumn<int>("steps"); // arguments read before copying; -1: none
        QTest::newRow("not started") << -1;
        QTest::newRow("at first") << 1;
        QTest::newRow("at second") << 2;
        QTest::newRow("at last") << 3;
        QTest::newRow("at end") << 4;
    }

    void copyMidWalk()
    {
        QFETCH(int, steps);
        CorvaneEvent source(someType, aba());
        QVector<CorvaneEventArg *> sourceArgs;
        if (steps >= 0) {
            sourceArgs = walk(source);
            source.getFirstArgument();
            for (int i = 1; i < steps; ++i) {
                source.getNextArgument();
            }
        }
        source.setAccepted(false);

        CorvaneEvent copy(source);
        QCOMPARE(copy.type(), someType);
        QVERIFY(!copy.isAccepted());

        // Both go on from the same place, each in its own arguments.
        const int next = steps < 0 ? 0 : steps;
        CorvaneEventArg *fromCopy = copy.getNextArgument();
        CorvaneEventArg *fromSource = source.getNextArgument();
        if (next >= 3) {
            QCOMPARE(fromCopy, nullptr);
            QCOMPARE(fromSource, nullptr);
            return;
        }
        QVERIFY(fromCopy && fromSource);
        QVERIFY(fromCopy != fromSource);
        QCOMPARE(fromCopy->getName(), fromSource->getName());
        QCOMPARE(fromCopy->getData(), fromSource->getData());
        if (steps >= 0) {
            QCOMPARE(fromSource, sourceArgs.at(next));
        }

        // Walking the copy to its end leaves the source where it was.
        while (copy.getNextArgument()) {}
        CorvaneEventArg *after = source.getNextArgument();
        QCOMPARE(after == nullptr, next + 1 >= 3);
        for (CorvaneEventArg *arg : walk(copy)) {
            QVERIFY(!walk(source).contains(arg));
        }
    }

    void assignment()
    {
        CorvaneEvent source(CorvaneEvent::alarmEvent, aba());
        source.getFirstArgument();
        source.getNextArgument();
        CorvaneEvent target(someType, {CorvaneEventArg(QStringLiteral("old"), 0)});
        target.getFirstArgument();

        target = source;
        QCOMPARE(target.type(), CorvaneEvent::alarmEvent);
        QCOMPARE(target.getArgument(QStringLiteral("old")), nullArgument());
        CorvaneEventArg *third = target.getNextArgument();
        QVERIFY(third);
        QCOMPARE(third->getData(), QVariant(3));
        QVERIFY(third != source.getNextArgument());

        // Assigning an event to itself changes nothing.
        CorvaneEvent &alias = target;
        CorvaneEventArg *before = target.getArgument(QStringLiteral("b"));
        target = alias;
        QCOMPARE(target.getArgument(QStringLiteral("b")), before);
        QCOMPARE(target.getNextArgument(), nullptr);
    }

    // A pointer stays with the event it came from, whatever its copies do,
    // and whichever of the two events is read first after the copy.
    void pointerOutlivesCopies_data()
    {
        QTest::addColumn<bool>("readSourceFirst");
        QTest::newRow("source read first") << true;
        QTest::newRow("copy read first") << false;
    }

    void pointerOutlivesCopies()
    {
        QFETCH(bool, readSourceFirst);
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *b = event.getArgument(QStringLiteral("b"));
        {
            auto *copy = new CorvaneEvent(event);
            if (readSourceFirst) {
                QCOMPARE(event.getArgument(QStringLiteral("b")), b);
                QVERIFY(copy->getArgument(QStringLiteral("b")) != b);
            } else {
                QVERIFY(copy->getArgument(QStringLiteral("b")) != b);
                QCOMPARE(event.getArgument(QStringLiteral("b")), b);
            }
            copy->getFirstArgument();
            event.getFirstArgument();
            CorvaneEvent assigned(someType);
            assigned = event;
            QVERIFY(assigned.getArgument(QStringLiteral("b")) != b);
            delete copy;
        }
        QCOMPARE(event.getArgument(QStringLiteral("b")), b);
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(walk(event).at(1), b);
    }

    // The list an event is built from stays the caller's: changing it later
    // changes nothing in the event, and no pointer points into it.
    void builtFromAListTheCallerKeeps()
    {
        QList<CorvaneEventArg> list = aba();
        CorvaneEvent first(someType, list);
        CorvaneEvent second(someType, list);

        CorvaneEventArg *b = first.getArgument(QStringLiteral("b"));
        QVERIFY(b != &std::as_const(list).at(1));
        QVERIFY(b != second.getArgument(QStringLiteral("b")));

        list[1] = CorvaneEventArg(QStringLiteral("b"), QStringLiteral("changed"));
        list.append(CorvaneEventArg(QStringLiteral("d"), 4));
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(second.getArgument(QStringLiteral("b"))->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(second.getArgument(QStringLiteral("d")), nullArgument());
        list.clear();
        QCOMPARE(walk(first).size(), 3);
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
    }

    // Deleting through the base class releases the arguments.
    void deleteThroughQEvent()
    {
        QString payload = QStringLiteral("payload");
        payload.detach();
        QEvent *event = new CorvaneEvent(someType, {CorvaneEventArg(QStringLiteral("p"), payload)});
        QVERIFY(!payload.isDetached());
        delete event;
        QVERIFY(payload.isDetached());
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void cloneIsACopy()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        QEvent *base = &event;
        QEvent *clone = base->clone();
        auto *copy = dynamic_cast<CorvaneEvent *>(clone);
        QVERIFY(copy);
        QCOMPARE(copy->type(), someType);
        CorvaneEventArg *second = copy->getNextArgument();
        QVERIFY(second);
        QCOMPARE(second->getName(), QStringLiteral("b"));
        QVERIFY(copy->getArgument(QStringLiteral("a")) != first);
        delete clone;
        QCOMPARE(event.getFirstArgument(), first);
    }
#endif
};

QTEST_APPLESS_MAIN(EventTest)

#include "tst_event.moc"
