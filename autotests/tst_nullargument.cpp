/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The answer of a failed look-up is one object shared by every event, handed
// out through a non-const pointer. What a caller writes to it is put back by
// the next miss, so every miss reads "Null" = 0; a debug build of the
// library asserts there instead. Runs in a process of its own, since it
// changes library-wide state.

#include "testmain.h"

#include <CorvaneEvent>

#include <QTest>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using Write = std::function<CorvaneEventArg(const CorvaneEventArg &)>;
using Miss = std::function<const CorvaneEventArg *(CorvaneEvent &)>;
Q_DECLARE_METATYPE(Write)

namespace
{
CorvaneEventArg *shared()
{
    return const_cast<CorvaneEventArg *>(CorvaneEvent::nullArgument());
}

void addWrites()
{
    QTest::addColumn<Write>("write");
    QTest::newRow("other name and value") << Write([](const CorvaneEventArg &) {
        return CorvaneEventArg(QStringLiteral("changed"), QStringLiteral("by a caller"));
    });
    QTest::newRow("another name, 0") << Write([](const CorvaneEventArg &) {
        return CorvaneEventArg(QStringLiteral("changed"), 0);
    });
    QTest::newRow("its own name, another value") << Write([](const CorvaneEventArg &null) {
        return CorvaneEventArg(null.getName(), 42);
    });
    QTest::newRow("an equal name of its own, 0") << Write([](const CorvaneEventArg &) {
        return CorvaneEventArg(QString::fromLatin1("Null"), 0);
    });
    QTest::newRow("0 as text") << Write([](const CorvaneEventArg &null) {
        return CorvaneEventArg(null.getName(), QStringLiteral("0"));
    });
    QTest::newRow("0 as a double") << Write([](const CorvaneEventArg &null) {
        return CorvaneEventArg(null.getName(), 0.0);
    });
    QTest::newRow("an invalid value") << Write([](const CorvaneEventArg &null) {
        return CorvaneEventArg(null.getName(), QVariant());
    });
}
} // namespace

class NullArgumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missesShareOneArgument()
    {
        CorvaneEvent empty(QEvent::User);
        CorvaneEvent other(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("Null"), 5)});
        const CorvaneEventArg *null = CorvaneEvent::nullArgument();
        QCOMPARE(empty.getArgument(QString()), null);
        QCOMPARE(other.getArgument(u"b"), null);
        // A real argument called "Null" is not the shared one.
        QVERIFY(other.getArgument(u"Null") != null);
        QCOMPARE(other.getArgument(u"Null")->getData(), QVariant(5));
        QCOMPARE(null->getName(), QStringLiteral("Null"));
        QCOMPARE(null->getData(), QVariant(0));
    }

#ifdef QT_NO_DEBUG
    void writesAreUndoneByTheNextMiss_data()
    {
        addWrites();
    }

    // Each way to miss puts it back: the look-ups built into the library, the
    // one clients compile in line, and nullArgument() itself.
    void writesAreUndoneByTheNextMiss()
    {
        QFETCH(Write, write);
        const QVector<Miss> misses{
            [](CorvaneEvent &e) { return e.getArgument(QStringLiteral("missing")); }, // 7 units, the general path
            [](CorvaneEvent &e) { return e.getArgument(QStringLiteral("notThere")); }, // 8 units, the fast path
            [](CorvaneEvent &e) { return e.getArgument(u"missing"); },
            [](CorvaneEvent &e) { return e.getArgument(QLatin1String("missing")); },
            [](CorvaneEvent &) { return CorvaneEvent::nullArgument(); },
        };
        CorvaneEvent event(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("a"), 1)});
        const CorvaneEventArg *null = CorvaneEvent::nullArgument();
        for (int i = 0; i < misses.size(); ++i) {
            *shared() = write(*null);
            const CorvaneEventArg *seen = misses.at(i)(event);
            QCOMPARE(seen, null);
            QCOMPARE(seen->getName(), QStringLiteral("Null"));
            QCOMPARE(seen->getData(), QVariant(0));
            QCOMPARE(seen->getData().userType(), int(QMetaType::Int));
            QVERIFY(!seen->getData().isNull());
            QCOMPARE(seen->value<int>(), 0);
        }
    }
#else
    void writesAssertInADebugBuild_data()
    {
        addWrites();
    }

    void writesAssertInADebugBuild()
    {
        QFETCH(Write, write);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            *shared() = write(*CorvaneEvent::nullArgument());
            CorvaneEvent event(QEvent::User);
            event.getArgument(u"missing");
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "the miss after a write did not assert");
    }
#endif
};

CORVANE_TEST_APPLESS_MAIN(NullArgumentTest)

#include "tst_nullargument.moc"
