/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Filling the name table up to its limit. Runs in a process of its own: the
// table only grows.

#include "testmain.h"

#include <CorvaneEvent>

#include <QMap>
#include <QSet>
#include <QTest>

class NameTableFullTest : public QObject
{
    Q_OBJECT

    static constexpr int loadedNames = 85;
    QVector<int> m_created;
    QMap<QString, int> m_names; // every name of the table, kept by the test

    static QString nameFor(int i)
    {
        return QStringLiteral("dynamic%1").arg(i);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // At load each number has one name, so the reverse look-up over all
        // numbers gives the whole table.
        for (int type = 0; type <= QEvent::MaxUser; ++type) {
            const QString name = CorvaneEvent::getEventName(type);
            if (!name.isNull()) {
                m_names.insert(name, type);
            }
        }
        QCOMPARE(m_names.size(), loadedNames);
    }

    void fillsUpAtTheLimit()
    {
        const int room = CorvaneEvent::maxEventNames - loadedNames;
        QCOMPARE(room, 422);
        for (int i = 0; i < room; ++i) {
            const int type = CorvaneEvent::createDynamicEvent(nameFor(i));
            QVERIFY2(type != 0, qPrintable(nameFor(i)));
            QVERIFY(!m_created.contains(type));
            m_created.append(type);
            m_names.insert(nameFor(i), type);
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

    // The reverse look-up answers exactly what a walk over the names in
    // order finds first, for every number of the table and around them.
    void reverseLookUpMatchesTheWalk()
    {
        QSet<int> numbers{-2, -1, 0, 1, 8, QEvent::User, QEvent::MaxUser + 1};
        for (int type : std::as_const(m_names)) {
            numbers << type - 1 << type << type + 1;
        }
        for (int type : std::as_const(numbers)) {
            QString walked;
            for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
                if (it.value() == type) {
                    walked = it.key();
                    break;
                }
            }
            QCOMPARE(CorvaneEvent::getEventName(type), walked);
            QCOMPARE(CorvaneEvent::getEventName(type).isNull(), walked.isNull());
        }
    }
};

CORVANE_TEST_APPLESS_MAIN(NameTableFullTest)

#include "tst_nametablefull.moc"
