/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The answer of a failed look-up is one object shared by every event: what a
// caller writes to it is seen everywhere. Runs in a process of its own, since
// it changes library-wide state.

#include "testmain.h"

#include <CorvaneEvent>

#include <QTest>

class NullArgumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesAreSeenByEveryEvent()
    {
        CorvaneEvent one(QEvent::User);
        CorvaneEventArg *shared = one.getArgument(QStringLiteral("missing"));
        *shared = CorvaneEventArg(QStringLiteral("changed"), QStringLiteral("by a caller"));

        CorvaneEvent other(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("a"), 1)});
        CorvaneEventArg *seen = other.getArgument(QStringLiteral("b"));
        QCOMPARE(seen, shared);
        QCOMPARE(seen->getName(), QStringLiteral("changed"));
        QCOMPARE(seen->getData(), QVariant(QStringLiteral("by a caller")));
        QCOMPARE(other.getArgument(QStringLiteral("changed")), shared);
    }
};

CORVANE_TEST_APPLESS_MAIN(NullArgumentTest)

#include "tst_nullargument.moc"
