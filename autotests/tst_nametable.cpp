/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Looking names up and minting new event types for new names.

#include "testmain.h"

#include <CorvaneEvent>

#include <QTest>

namespace
{
// The number Qt would hand out next, taken so that a test can tell whether
// the library asked Qt for one in between two probes.
int probeQt()
{
    return QEvent::registerEventType();
}
} // namespace

class NameTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownNamesNeedNoNewType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("keyPressEvent") << QStringLiteral("keyPressEvent") << int(QEvent::KeyPress);
        QTest::newRow("mouseMoveEvent") << QStringLiteral("mouseMoveEvent") << int(QEvent::MouseMove);
        QTest::newRow("alarmEvent") << QStringLiteral("alarmEvent") << int(CorvaneEvent::alarmEvent);
        QTest::newRow("ExportData") << QStringLiteral("ExportData") << int(CorvaneEvent::ExportData);
        QTest::newRow("webSocketConnectionOpend") << QStringLiteral("webSocketConnectionOpend") << int(CorvaneEvent::webSocketConnectionOpend);
    }

    void knownNamesNeedNoNewType()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        const int before = probeQt();
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), type);
        QCOMPARE(probeQt(), before - 1);
        QCOMPARE(CorvaneEvent::getEventId(name), type);
    }

    // A name that differs from a known one in letter case, or in any code
    // unit, is a name of its own.
    void newNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("first letter upper") << QStringLiteral("AlarmEvent");
        QTest::newRow("all lower") << QStringLiteral("alarmevent");
        QTest::newRow("first letter lower") << QStringLiteral("exportData");
        QTest::newRow("Qt name, upper") << QStringLiteral("KeyPressEvent");
        QTest::newRow("corrected spelling") << QStringLiteral("webSocketConnectionOpened");
        QTest::newRow("trailing space") << QStringLiteral("alarmEvent ");
        QTest::newRow("unnamed: monopolizeIconVisible") << QStringLiteral("monopolizeIconVisible");
        QTest::newRow("unnamed: monopolizeIconHidden") << QStringLiteral("monopolizeIconHidden");
        QTest::newRow("unnamed: monopolizeRelease") << QStringLiteral("monopolizeRelease");
        QTest::newRow("unnamed: monopolizeRemoveList") << QStringLiteral("monopolizeRemoveList");
        QTest::newRow("unnamed: updateWatcher") << QStringLiteral("updateWatcher");
        QTest::newRow("U+0000 inside") << QString(QStringLiteral("alarm") + QChar(0) + QStringLiteral("Event"));
        QTest::newRow("U+0000 only") << QString(QChar(0));
        QTest::newRow("U+0000, other tail") << QString(QStringLiteral("alarm") + QChar(0) + QStringLiteral("Other"));
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800));
        QTest::newRow("lone low surrogate") << QString(QStringLiteral("x") + QChar(0xDC00));
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF));
        QTest::newRow("1 MiB") << QString(512 * 1024, QLatin1Char('n'));
    }

    void newNames()
    {
        QFETCH(QString, name);
        const int known = CorvaneEvent::getEventId(name);
        QCOMPARE(known, 0);

        const int expected = probeQt() - 1;
        const int type = CorvaneEvent::createDynamicEvent(name);
        QCOMPARE(type, expected);

        // The second call answers from the table and asks Qt for nothing.
        const int before = probeQt();
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), type);
        QCOMPARE(probeQt(), before - 1);

        QCOMPARE(CorvaneEvent::getEventId(name), type);
        const QString back = CorvaneEvent::getEventName(type);
        QCOMPARE(back.size(), name.size());
        QCOMPARE(back, name);
    }

    void unnamedConstantsStayUnnamed_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("constant");
        QTest::newRow("monopolizeIconVisible") << QStringLiteral("monopolizeIconVisible") << int(CorvaneEvent::monopolizeIconVisible);
        QTest::newRow("monopolizeIconHidden") << QStringLiteral("monopolizeIconHidden") << int(CorvaneEvent::monopolizeIconHidden);
        QTest::newRow("monopolizeRelease") << QStringLiteral("monopolizeRelease") << int(CorvaneEvent::monopolizeRelease);
        QTest::newRow("monopolizeRemoveList") << QStringLiteral("monopolizeRemoveList") << int(CorvaneEvent::monopolizeRemoveList);
        QTest::newRow("updateWatcher") << QStringLiteral("updateWatcher") << int(CorvaneEvent::updateWatcher);
    }

    // Minting a type for the identifier of a catalogue constant that has no
    // name gives a new type; the constant itself stays without a name.
    void unnamedConstantsStayUnnamed()
    {
        QFETCH(QString, identifier);
        QFETCH(int, constant);
        const int type = CorvaneEvent::createDynamicEvent(identifier);
        QVERIFY(type != 0);
        QVERIFY(type != constant);
        QCOMPARE(CorvaneEvent::getEventId(identifier), type);
        QVERIFY(CorvaneEvent::getEventName(constant).isNull());
    }

    void lookUpChangesNothing()
    {
        const QString name = QStringLiteral("neverCreated");
        QCOMPARE(CorvaneEvent::getEventId(name), 0);
        QCOMPARE(CorvaneEvent::getEventId(name), 0);
        const int expected = probeQt() - 1;
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), expected);
    }
};

CORVANE_TEST_APPLESS_MAIN(NameTableTest)

#include "tst_nametable.moc"
