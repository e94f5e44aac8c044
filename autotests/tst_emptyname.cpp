/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The empty name is one name, whether a caller spells it as a null or as an
// empty QString. Built twice: once creating it from the null form first, once
// from the empty form first, each in a process of its own.

#include "testmain.h"

#include <CorvaneEvent>

#include <QTest>

#ifndef CORVANE_NULL_FIRST
#error "CORVANE_NULL_FIRST must be 0 or 1"
#endif

class EmptyNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyNameIsOneName()
    {
        const QString null;
        const QString empty = QLatin1String("");
        const QString &first = CORVANE_NULL_FIRST ? null : empty;
        const QString &second = CORVANE_NULL_FIRST ? empty : null;

        QCOMPARE(CorvaneEvent::getEventId(first), 0);
        QCOMPARE(CorvaneEvent::getEventId(second), 0);

        const int type = CorvaneEvent::createDynamicEvent(first);
        QVERIFY(type != 0);
        QCOMPARE(CorvaneEvent::createDynamicEvent(second), type);
        QCOMPARE(CorvaneEvent::getEventId(first), type);
        QCOMPARE(CorvaneEvent::getEventId(second), type);

        // A known number never comes back as the "unknown" answer.
        const QString name = CorvaneEvent::getEventName(type);
        QVERIFY(name.isEmpty());
        QVERIFY(!name.isNull());
    }
};

CORVANE_TEST_APPLESS_MAIN(EmptyNameTest)

#include "tst_emptyname.moc"
