/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Unloading the library. The test links QtCore only; it loads a module that
// uses every part of the library, then unloads both. The module leaves a
// value of this test's type in the fallback argument, so its destruction at
// unload is seen here: the name table must still answer then (the fallback
// argument goes first), and the registry must still hold what the module
// left in it (unloading leaves the registry alone).

#include "testmain.h"
#include "unload_report.h"

#include <QTest>
#include <QVariant>

#include <dlfcn.h>

namespace
{
// Reports to the module when the last copy of it is destroyed while armed.
struct Probe {
    UnloadReport *report = nullptr;

    ~Probe()
    {
        if (report && report->armed) {
            report->atUnload(report);
        }
    }
};

using Exercise = bool (*)(UnloadReport *, const QVariant &);

bool libraryLoaded()
{
    void *library = dlopen(CORVANEEVENT_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library) {
        dlclose(library);
    }
    return library != nullptr;
}
} // namespace
Q_DECLARE_METATYPE(Probe)

class UnloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unloadsInOrder()
    {
        QVERIFY(!libraryLoaded());
        void *module = dlopen(UNLOAD_USER_MODULE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(module, dlerror());
        QVERIFY(libraryLoaded());
        const auto exercise = reinterpret_cast<Exercise>(dlsym(module, "exercise"));
        QVERIFY(exercise);

        UnloadReport report;
        {
            const QVariant probe = QVariant::fromValue(Probe{&report});
            QVERIFY(exercise(&report, probe));
        }
        QCOMPARE(report.calls, 0);

        report.armed = true;
        QCOMPARE(dlclose(module), 0);
        report.armed = false;
        QVERIFY(!libraryLoaded());

        QCOMPARE(report.calls, 1);
        QCOMPARE(report.idAtUnload, report.alarmEvent);
        QCOMPARE(report.listenersAtUnload, 1);
    }
};

CORVANE_TEST_APPLESS_MAIN(UnloadTest)

#include "tst_unload.moc"
