/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// What the name table answers once Qt has no event type left. Runs in a
// process of its own, which uses up Qt's whole user range first.

#include "testmain.h"

#include <CorvaneEvent>
#include <CorvaneEventCatalogue>

#include <QTest>

class EventTypesExhaustedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        int taken = 0;
        while (QEvent::registerEventType() != -1) {
            ++taken;
        }
        // The catalogue holds its numbers of the user range; this took the rest.
        QCOMPARE(taken, QEvent::MaxUser - QEvent::User + 1 - CORVANEEVENT_CATALOGUE_SIZE);
    }

    void newNameFails()
    {
        const QString name = QStringLiteral("noRoomLeft");
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), 0);
        // Nothing was entered: not the name, and not -1 as a number.
        QCOMPARE(CorvaneEvent::getEventId(name), 0);
        QVERIFY(CorvaneEvent::getEventName(-1).isNull());
        // A later attempt fails the same way instead of answering -1.
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), 0);
        QCOMPARE(CorvaneEvent::getEventId(name), 0);
    }

    void knownNamesStillAnswer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("alarmEvent") << QStringLiteral("alarmEvent") << int(CorvaneEvent::alarmEvent);
        QTest::newRow("keyPressEvent") << QStringLiteral("keyPressEvent") << int(QEvent::KeyPress);
    }

    void knownNamesStillAnswer()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), type);
        QCOMPARE(CorvaneEvent::getEventId(name), type);
    }
};

CORVANE_TEST_APPLESS_MAIN(EventTypesExhaustedTest)

#include "tst_eventtypesexhausted.moc"
