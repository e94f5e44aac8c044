/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Events that cross a library boundary, as between a runtime's plugins: two
// plugins and this test, each built with hidden visibility, build events
// with a user type, a QString and lists, and read each other's with getIf(),
// value() and getData(). Built twice: the plugins loaded by QPluginLoader,
// and by dlopen() with RTLD_LOCAL (CORVANE_DLOPEN).

#include "plugins/peer.h"
#include "testmain.h"

#include <QPluginLoader>
#include <QTest>

#include <dlfcn.h>

#include <memory>

class PluginsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *path : {PEER_A, PEER_B}) {
#if CORVANE_DLOPEN
            void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            QVERIFY2(handle, dlerror());
            auto *entry = reinterpret_cast<CorvanePeer *(*)()>(dlsym(handle, "corvane_peer"));
            QVERIFY2(entry, dlerror());
            m_peers.push_back(entry());
#else
            QPluginLoader loader(QString::fromLocal8Bit(path));
            auto *peer = qobject_cast<CorvanePeer *>(loader.instance());
            QVERIFY2(peer, qPrintable(loader.errorString()));
            m_peers.push_back(peer);
#endif
        }
        m_peers.push_back(&m_test);
        QCOMPARE(m_peers.at(0)->name(), QStringLiteral("a"));
        QCOMPARE(m_peers.at(1)->name(), QStringLiteral("b"));
    }

    void readAcross_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("a to b") << 0 << 1;
        QTest::newRow("b to a") << 1 << 0;
        QTest::newRow("a to the test") << 0 << 2;
        QTest::newRow("the test to b") << 2 << 1;
        QTest::newRow("within a") << 0 << 0;
    }

    void readAcross()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const std::unique_ptr<CorvaneEvent> event(m_peers.at(from)->makeEvent());
        const QStringList failed = m_peers.at(to)->readEvent(*event);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1String(", "))));
        // A copy made on the other side reads the same.
        const CorvaneEvent copy(*event);
        QCOMPARE(m_peers.at(to)->readEvent(copy), QStringList());
    }

private:
    // This test's own peer, built like the plugins.
    PeerCode m_test{QStringLiteral("test")};
    // The plugins a and b, then m_test.
    std::vector<CorvanePeer *> m_peers;
};

CORVANE_TEST_APPLESS_MAIN(PluginsTest)

#include "tst_plugins.moc"
