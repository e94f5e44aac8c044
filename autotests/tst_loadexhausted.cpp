/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Loading the library into a process in which Qt has no event type left.
// The test links QtCore only, uses up Qt's user range, and only then loads
// the library, finding its calls by their symbol names.

#include "testmain.h"

#include <QEvent>
#include <QString>
#include <QTest>

#include <dlfcn.h>

namespace
{
using NameToId = int (*)(QString);
using IdToName = QString (*)(int);
} // namespace

class LoadExhaustedTest : public QObject
{
    Q_OBJECT

    void *m_library = nullptr;
    NameToId m_getEventId = nullptr;
    NameToId m_createDynamicEvent = nullptr;
    IdToName m_getEventName = nullptr;

    // A catalogue constant, read as the number it holds.
    int constant(const char *mangled)
    {
        const void *address = dlsym(m_library, mangled);
        return address ? *static_cast<const int *>(address) : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        while (QEvent::registerEventType() != -1) {}
        m_library = dlopen(CORVANEEVENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_library, dlerror());
        m_getEventId = reinterpret_cast<NameToId>(dlsym(m_library, "_ZN12CorvaneEvent10getEventIdE7QString"));
        m_createDynamicEvent = reinterpret_cast<NameToId>(dlsym(m_library, "_ZN12CorvaneEvent18createDynamicEventE7QString"));
        m_getEventName = reinterpret_cast<IdToName>(dlsym(m_library, "_ZN12CorvaneEvent12getEventNameEi"));
        QVERIFY(m_getEventId && m_createDynamicEvent && m_getEventName);
    }

    // The constants are stored without a check: each holds Qt's -1.
    void constantsHoldMinusOne()
    {
        QCOMPARE(constant("_ZN12CorvaneEvent16prepareToRestartE"), -1);
        QCOMPARE(constant("_ZN12CorvaneEvent10alarmEventE"), -1);
        QCOMPARE(constant("_ZN12CorvaneEvent22initRetentiveCompletedE"), -1);
    }

    void nameTable()
    {
        QCOMPARE(m_getEventId(QStringLiteral("alarmEvent")), -1);
        QCOMPARE(m_getEventId(QStringLiteral("keyPressEvent")), 6);
        QCOMPARE(m_getEventName(6), QStringLiteral("keyPressEvent"));
        // 79 names share -1: the answer is the first of them in name order,
        // where upper case comes before lower case.
        QCOMPARE(m_getEventName(-1), QStringLiteral("ConfirmationDialogResults"));
        QCOMPARE(m_createDynamicEvent(QStringLiteral("alarmEvent")), -1);
        QCOMPARE(m_createDynamicEvent(QStringLiteral("brandNew")), 0);
        QCOMPARE(m_getEventId(QStringLiteral("brandNew")), 0);
    }
};

CORVANE_TEST_APPLESS_MAIN(LoadExhaustedTest)

#include "tst_loadexhausted.moc"
