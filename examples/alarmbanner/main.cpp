/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// An alarm banner in Qt Quick: the QML listens to alarmEvent through the
// Corvane.Events module, and a C++ module of the runtime raises an alarm,
// handing it to every listener of its type as any module does.
//   alarmbanner          shows the banner until the window is closed
//   alarmbanner --once   prints what the banner shows and quits
// On the offscreen platform (QT_QPA_PLATFORM=offscreen), which has no
// OpenGL, Qt Quick draws with its software renderer.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCommandLineParser>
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
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the alarm that a C++ module raises, in a Qt Quick banner."));
    parser.addHelpOption();
    const QCommandLineOption onceOption(QStringLiteral("once"), QStringLiteral("Print what the banner shows, and quit."));
    parser.addOption(onceOption);
    parser.process(app);
    const bool once = parser.isSet(onceOption);
    // Read when the first window is made; a choice of the user's stands.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }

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
