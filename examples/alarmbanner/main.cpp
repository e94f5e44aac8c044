/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// An alarm banner in Qt Quick: the QML listens to alarmEvent through the
// Corvane.Events module, and a C++ module of the runtime raises an alarm,
// handing it to every listener of its type as any module does.
// With --once it prints what the banner shows and quits.

#include <CorvaneEvent>
#include <EventHelper>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTextStream>
#include <QTimer>

static void raiseAlarm(int severity, const QString &text)
{
    CorvaneEvent alarm(CorvaneEvent::alarmEvent,
                       {CorvaneEventArg(QStringLiteral("severity"), severity), CorvaneEventArg(QStringLiteral("text"), text)});
    EventHelper::GetInstance()->Deliver(&alarm);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool once = app.arguments().contains(QStringLiteral("--once"));

    int status = 1;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/alarmbanner/main.qml")));
        if (engine.rootObjects().isEmpty()) {
            return status;
        }
        QObject *window = engine.rootObjects().constFirst();

        QTimer::singleShot(0, &app, [&] {
            raiseAlarm(3, QStringLiteral("Door open"));
            if (once) {
                QTextStream(stdout) << "banner: " << window->property("bannerText").toString() << ", severity "
                                    << window->property("bannerSeverity").toInt() << '\n';
                app.quit();
            }
        });
        status = app.exec();
    }
    // The engine took its listeners out of the registry as it went.
    EventHelper::Kill();
    return status;
}
