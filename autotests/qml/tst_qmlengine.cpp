/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The QML listeners and the registry's end, in either order: an engine
// destroyed before EventHelper::Kill() leaves no listener behind in the
// registry, and one destroyed after it takes nothing down with it.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// Deletes whatever signals it.
class Destroyer : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void destroySender()
    {
        delete sender();
    }
};

class tst_QmlEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineAndKill_data()
    {
        QTest::addColumn<bool>("killFirst");
        QTest::newRow("engine destroyed, then Kill") << false;
        QTest::newRow("Kill, then engine destroyed") << true;
    }

    void engineAndKill()
    {
        QFETCH(bool, killFirst);
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral(CORVANEEVENT_QML_IMPORT_DIR));
        QQmlComponent component(engine.get());
        // Nothing but the module itself is imported.
        component.setData("import Corvane.Events 1.0\n"
                          "EventListener {\n"
                          "    id: root\n"
                          "    property int got: 0\n"
                          "    types: [Events.alarmEvent]\n"
                          "    onReceived: got++\n"
                          "    property EventListener second: EventListener { types: [\"alarmEvent\", Events.userActive]; onReceived: root.got++ }\n"
                          "}\n",
                          QUrl(QStringLiteral("file:///listeners.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent).size(), 2);

        CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3)});
        for (QObject *listener : EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent)) {
            QCoreApplication::sendEvent(listener, &alarm);
        }
        QCOMPARE(root->property("got").toInt(), 2);

        if (killFirst) {
            EventHelper::Kill();
        }
        root.reset();
        engine.reset();
        QVERIFY(EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent).isEmpty());
        QVERIFY(EventHelper::GetInstance()->GetListeners(CorvaneEvent::userActive).isEmpty());
        EventHelper::Kill();
    }

    // Qt forbids a QML handler to delete its own object, but a C++ slot may:
    // the listener touches nothing of itself once the signal returns.
    void listenerDeletedBySlot()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(CORVANEEVENT_QML_IMPORT_DIR));
        QQmlComponent component(&engine);
        component.setData("import Corvane.Events 1.0\nEventListener { types: [Events.alarmEvent] }\n", QUrl(QStringLiteral("file:///listener.qml")));
        QPointer<QObject> listener = component.create();
        QVERIFY2(listener, qPrintable(component.errorString()));
        Destroyer destroyer;
        QVERIFY(QObject::connect(listener, SIGNAL(received(QmlReceivedEvent*,QJSValue)), &destroyer, SLOT(destroySender())));
        CorvaneEvent alarm(CorvaneEvent::alarmEvent, {CorvaneEventArg(QStringLiteral("severity"), 3)});
        QCoreApplication::sendEvent(listener, &alarm);
        QVERIFY(!listener);
        QVERIFY(EventHelper::GetInstance()->GetListeners(CorvaneEvent::alarmEvent).isEmpty());
        EventHelper::Kill();
    }
};

QTEST_GUILESS_MAIN(tst_QmlEngine)

#include "tst_qmlengine.moc"
