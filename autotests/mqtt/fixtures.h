/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// What the tests of the MQTT bridge start beside them: brokers of their
// own, processes that answer a line at a time, and a listener.

#ifndef CORVANEEVENT_AUTOTESTS_MQTT_FIXTURES_H
#define CORVANEEVENT_AUTOTESTS_MQTT_FIXTURES_H

#include <CorvaneEvent>
#include <EventHelper>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

// A mosquitto of the test's own on a free loopback port, with the lines
// given added to its configuration.
class Broker
{
public:
    Broker(const QString &dir, const QString &name)
        : dir(dir + QLatin1Char('/') + name)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }

    ~Broker()
    {
        stop(SIGKILL);
    }

    bool start(const QString &extra = QString())
    {
        if (!extra.isNull()) {
            config = extra;
        }
        QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("/mosquitto.conf"));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        QString text = QStringLiteral("persistence true\npersistence_location %1/\nautosave_on_changes true\nautosave_interval 1\n"
                                      "log_dest stderr\nlog_type error\nlog_type warning\n")
                           .arg(dir);
        // As root, mosquitto would otherwise become the user "mosquitto".
        if (const passwd *user = getpwuid(getuid())) {
            text += QStringLiteral("user %1\n").arg(QString::fromLocal8Bit(user->pw_name));
        }
        if (!config.contains(QLatin1String("listener "))) {
            text += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port);
        }
        text += config;
        file.write(text.toUtf8());
        file.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(MOSQUITTO), {QStringLiteral("-c"), file.fileName()});
        if (!process.waitForStarted(5000)) {
            return false;
        }
        // Ready once it takes a connection.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(100)) {
                return true;
            }
            if (process.state() != QProcess::Running) {
                return false;
            }
            QTest::qWait(50);
        }
        return false;
    }

    void stop(int signal = SIGTERM)
    {
        if (process.state() == QProcess::Running) {
            ::kill(pid_t(process.processId()), signal);
            process.waitForFinished(5000);
        }
    }

    QString dir;
    QString config;
    quint16 port = 0;
    QProcess process;
};

// A process of the test's that answers on standard output a line at a
// time, and quits on "quit".
class LineProcess
{
public:
    LineProcess(const QString &program, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
    }

    ~LineProcess()
    {
        if (process.state() == QProcess::Running) {
            process.write("quit\n");
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }

    // Waits for a line that starts with @p start; returns it, or a null QString.
    QString waitFor(const QString &start, int timeout = 10000)
    {
        QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(start)) {
                    return line;
                }
            }
            QTest::qWait(10);
        }
        return QString();
    }

    void command(const QByteArray &line)
    {
        process.write(line + '\n');
    }

    QProcess process;
};

// A listener of the test's own that keeps a copy of what it gets.
class Receiver : public QObject
{
public:
    explicit Receiver(QEvent::Type type)
    {
        EventHelper::GetInstance()->RegisterListener(this, type);
    }
    ~Receiver() override
    {
        EventHelper::GetInstance()->UnregisterListener(this, QEvent::None);
    }
    QList<CorvaneEvent> events;

protected:
    void customEvent(QEvent *event) override
    {
        if (auto *corvane = dynamic_cast<CorvaneEvent *>(event)) {
            events.append(*corvane);
        }
    }
};

#endif // CORVANEEVENT_AUTOTESTS_MQTT_FIXTURES_H
