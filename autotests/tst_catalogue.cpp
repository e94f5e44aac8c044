/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The event type catalogue as registered at load, and the name table built
// from it. Runs in a process in which nothing registers an event type before
// the library loads, so the numbers Qt handed out are predictable.

#include "expected_catalogue.h"
#include "testmain.h"

#include <CorvaneEvent>
#include <CorvaneEventCatalogue>

#include <QSet>
#include <QTest>

class CatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The table must be complete by the first call into the library.
        QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("alarmEvent")), int(CorvaneEvent::alarmEvent));
    }

    void numbersAreDistinctUserTypes()
    {
        QSet<int> seen;
        for (const ExpectedEntry &entry : expectedCatalogue()) {
            QVERIFY2(entry.type >= QEvent::User && entry.type <= QEvent::MaxUser, entry.identifier);
            QVERIFY2(!seen.contains(entry.type), entry.identifier);
            seen.insert(entry.type);
        }
    }

    void numbersFollowRegistrationOrder()
    {
        // Qt hands out numbers from MaxUser downwards; the catalogue took the
        // first of them, in its own order.
        const QVector<ExpectedEntry> entries = expectedCatalogue();
        QCOMPARE(int(entries.first().type), int(QEvent::MaxUser));
        for (int i = 1; i < entries.size(); ++i) {
            QVERIFY2(entries.at(i).type == entries.at(i - 1).type - 1, entries.at(i).identifier);
        }
        // The library registered exactly that many numbers at load, and
        // nothing else in between or after.
        QCOMPARE(QEvent::registerEventType(), QEvent::MaxUser - int(entries.size()));
    }

    // The public list, which the QML module, the printers and the tool are
    // generated from, is the catalogue, entry for entry.
    void publicList()
    {
        struct Listed {
            const char *identifier;
            QEvent::Type type;
            bool named;
        };
#define CORVANE_NAMED(identifier) {#identifier, CorvaneEvent::identifier, true},
#define CORVANE_UNNAMED(identifier) {#identifier, CorvaneEvent::identifier, false},
        const Listed listed[] = {CORVANEEVENT_CATALOGUE(CORVANE_NAMED, CORVANE_UNNAMED)};
#undef CORVANE_NAMED
#undef CORVANE_UNNAMED
        const QVector<ExpectedEntry> entries = expectedCatalogue();
        QCOMPARE(int(std::size(listed)), int(entries.size()));
        QCOMPARE(CORVANEEVENT_CATALOGUE_SIZE, int(entries.size()));
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(listed[i].identifier, entries[i].identifier);
            QCOMPARE(listed[i].type, entries[i].type);
            QCOMPARE(listed[i].named, entries[i].named);
        }
    }

    void catalogueNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("named");
        for (const ExpectedEntry &entry : expectedCatalogue()) {
            QTest::newRow(entry.identifier) << QString::fromLatin1(entry.identifier) << int(entry.type) << entry.named;
        }
    }

    void catalogueNames()
    {
        QFETCH(QString, identifier);
        QFETCH(int, type);
        QFETCH(bool, named);
        if (named) {
            QCOMPARE(CorvaneEvent::getEventId(identifier), type);
            QCOMPARE(CorvaneEvent::getEventName(type), identifier);
        } else {
            QCOMPARE(CorvaneEvent::getEventId(identifier), 0);
            QVERIFY(CorvaneEvent::getEventName(type).isNull());
        }
    }

    void qtNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("mousePressEvent") << QStringLiteral("mousePressEvent") << int(QEvent::MouseButtonPress);
        QTest::newRow("mouseReleaseEvent") << QStringLiteral("mouseReleaseEvent") << int(QEvent::MouseButtonRelease);
        QTest::newRow("mouseDoubleClickEvent") << QStringLiteral("mouseDoubleClickEvent") << int(QEvent::MouseButtonDblClick);
        QTest::newRow("mouseMoveEvent") << QStringLiteral("mouseMoveEvent") << int(QEvent::MouseMove);
        QTest::newRow("keyPressEvent") << QStringLiteral("keyPressEvent") << int(QEvent::KeyPress);
        QTest::newRow("keyReleaseEvent") << QStringLiteral("keyReleaseEvent") << int(QEvent::KeyRelease);
    }

    void qtNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(CorvaneEvent::getEventId(name), type);
        QCOMPARE(CorvaneEvent::getEventName(type), name);
    }

    void unknownNumbers_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("None") << 0;
        QTest::newRow("Timer") << int(QEvent::Timer);
        QTest::newRow("User") << int(QEvent::User);
        QTest::newRow("-1") << -1;
    }

    void unknownNumbers()
    {
        QFETCH(int, type);
        const QString name = CorvaneEvent::getEventName(type);
        QVERIFY(name.isNull());
    }
};

CORVANE_TEST_APPLESS_MAIN(CatalogueTest)

#include "tst_catalogue.moc"
