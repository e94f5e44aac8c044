/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TESTMAIN_H
#define CORVANEEVENT_TESTMAIN_H

#include <QTest>

// The main() of a QTest program that needs no QCoreApplication, written
// with QTest::qExec, QTest's own entry point. Since Qt 6.8,
// QTEST_APPLESS_MAIN passes no argument to a variadic macro, which
// -Wpedantic rejects before C++20.
#define CORVANE_TEST_APPLESS_MAIN(TestObject) \
    int main(int argc, char **argv) \
    { \
        TestObject test; \
        return QTest::qExec(&test, argc, argv); \
    }

#endif
