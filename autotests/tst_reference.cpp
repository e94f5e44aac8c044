/*
    The API reference's Qt Help file, read the way Qt Assistant and Qt
    Creator read it: through Qt Help's own engine, registered in a fresh
    collection. F1 on a name asks for its identifier, Assistant's index for
    its keyword; both must lead to a page of the file that documents it.

    Run with the .qch file as the environment's CORVANE_QCH and, where Qt's
    classes are linked into Qt's own Qt Help files, their base URL as
    CORVANE_QT_LINK (such as qthelp://org.qt-project.qtcore.5158/qtcore/).

    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include <QHelpEngineCore>
#include <QHelpLink>
#include <QTemporaryDir>
#include <QTest>

class TestReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void identifiers_data();
    void identifiers();
    void keywords_data();
    void keywords();
    void qtClassesLinkToQt_data();
    void qtClassesLinkToQt();

private:
    QByteArray page(const QList<QHelpLink> &links, const QString &name);

    QTemporaryDir _dir;
    QScopedPointer<QHelpEngineCore> _engine;
};

void TestReference::initTestCase()
{
    const QString qch = qEnvironmentVariable("CORVANE_QCH");
    QVERIFY2(QFile::exists(qch), qPrintable(QStringLiteral("no Qt Help file at '%1'").arg(qch)));
    QVERIFY(_dir.isValid());
    _engine.reset(new QHelpEngineCore(_dir.filePath(QStringLiteral("collection.qhc"))));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's engine opens a collection read-only unless told otherwise.
    _engine->setReadOnly(false);
#endif
    QVERIFY2(_engine->setupData(), qPrintable(_engine->error()));
    QVERIFY2(_engine->registerDocumentation(qch), qPrintable(_engine->error()));
    QCOMPARE(_engine->registeredDocumentations().size(), 1);
}

// The page that the first link leads to: it must be in the file, and
// document the name.
QByteArray TestReference::page(const QList<QHelpLink> &links, const QString &name)
{
    if (links.isEmpty()) {
        return QByteArray();
    }
    const QByteArray html = _engine->fileData(links.first().url);
    return html.contains(name.toUtf8()) ? html : QByteArray();
}

void TestReference::identifiers_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("shown");

    QTest::newRow("class") << "CorvaneEvent" << "getArgument";
    QTest::newRow("member") << "CorvaneEvent::getArgument" << "getArgument";
    QTest::newRow("static member") << "CorvaneEvent::createDynamicEvent" << "createDynamicEvent";
    QTest::newRow("catalogue constant") << "CorvaneEvent::alarmEvent" << "alarmEvent";
    QTest::newRow("template member") << "CorvaneEventArg::getIf" << "getIf";
    QTest::newRow("registry") << "EventHelper::RegisterListener" << "RegisterListener";
}

void TestReference::identifiers()
{
    QFETCH(QString, identifier);
    QFETCH(QString, shown);
    const QList<QHelpLink> links = _engine->documentsForIdentifier(identifier);
    QVERIFY2(!links.isEmpty(), qPrintable(identifier));
    QVERIFY2(!page(links, shown).isEmpty(), qPrintable(links.first().url.toString()));
}

void TestReference::keywords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("page");

    QTest::newRow("member") << "getArgument" << "classCorvaneEvent.html";
    QTest::newRow("class") << "EventHelper" << "classEventHelper.html";
    QTest::newRow("argument class") << "CorvaneEventArg" << "classCorvaneEventArg.html";
}

void TestReference::keywords()
{
    QFETCH(QString, keyword);
    QFETCH(QString, page);
    const QList<QHelpLink> links = _engine->documentsForKeyword(keyword);
    QVERIFY2(!links.isEmpty(), qPrintable(keyword));
    QCOMPARE(links.first().url.fileName(), page);
    QVERIFY(!this->page(links, keyword).isEmpty());
}

void TestReference::qtClassesLinkToQt_data()
{
    QTest::addColumn<QString>("qtClass");

    QTest::newRow("QString") << "qstring.html";
    QTest::newRow("QVariant") << "qvariant.html";
    QTest::newRow("QEvent") << "qevent.html";
    QTest::newRow("QObject") << "qobject.html";
}

void TestReference::qtClassesLinkToQt()
{
    const QString base = qEnvironmentVariable("CORVANE_QT_LINK");
    if (base.isEmpty()) {
        QSKIP("built without QtCore's tag file: Qt's classes are not linked");
    }
    QFETCH(QString, qtClass);
    QByteArray pages;
    for (const char *identifier : {"CorvaneEvent", "CorvaneEventArg", "EventHelper"}) {
        const QList<QHelpLink> links = _engine->documentsForIdentifier(QString::fromLatin1(identifier));
        QVERIFY(!links.isEmpty());
        pages += _engine->fileData(links.first().url);
    }
    const QByteArray link = "href=\"" + (base + qtClass).toUtf8();
    QVERIFY2(pages.contains(link), link.constData());
}

QTEST_GUILESS_MAIN(TestReference)
#include "tst_reference.moc"
