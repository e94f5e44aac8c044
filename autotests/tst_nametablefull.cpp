/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Filling the name table up to its limit. Runs in a process of its own: the
// table only grows.

#include <CorvaneEvent>

#include <QTest>

class NameTableFullTest : public QObject
{
    Q_OBJECT

    static constexpr int loadedNames = 85;
    QVector<int> m_created;

    static QString nameFor(int i)
    {
        return QStringLiteral("dynamic%1").arg(i);
    }

private Q_SLOTS:
    void fillsUpAtTheLimit()
    {
        const int room = CorvaneEvent::maxEventNames - loadedNames;
        QCOMPARE(room, 422);
        for (int i = 0; i < room; ++i) {
            const int type = CorvaneEvent::createDynamicEvent(nameFor(i));
            QVERIFY2(type != 0, qPrintable(nameFor(i)));
            QVERIFY(!m_created.contains(type));
            m_created.append(type);
        }
        // 507 names now: nothing more goes in.
        const int before = QEvent::registerEventType();
        QCOMPARE(CorvaneEvent::createDynamicEvent(QStringLiteral("oneTooMany")), 0);
        QCOMPARE(QEvent::registerEventType(), before - 1);
        QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("oneTooMany")), 0);
    }

    void fullTableRefusesKnownNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("catalogue") << QStringLiteral("alarmEvent");
        QTest::newRow("Qt") << QStringLiteral("keyPressEvent");
        QTest::newRow("first added") << nameFor(0);
        QTest::newRow("last added") << nameFor(421);
        QTest::newRow("new") << QStringLiteral("stillNew");
        QTest::newRow("empty") << QString(QLatin1String(""));
    }

    void fullTableRefusesKnownNames()
    {
        QFETCH(QString, name);
        QCOMPARE(CorvaneEvent::createDynamicEvent(name), 0);
    }

    void lookUpsKeepWorking()
    {
        QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("alarmEvent")), int(CorvaneEvent::alarmEvent));
        QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("keyReleaseEvent")), int(QEvent::KeyRelease));
        for (int i = 0; i < m_created.size(); ++i) {
            QCOMPARE(CorvaneEvent::getEventId(nameFor(i)), m_created.at(i));
            QCOMPARE(CorvaneEvent::getEventName(m_created.at(i)), nameFor(i));
        }
        QCOMPARE(CorvaneEvent::getEventName(CorvaneEvent::alarmEvent), QStringLiteral("alarmEvent"));
    }
};

QTEST_APPLESS_MAIN(NameTableFullTest)

#include "tst_nametablefull.moc"
