/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Events from a worker thread to listeners in the main thread, as a module
// doing I/O posts them: the main thread reads the registry, the worker posts
// a copy of each event to every listener, and the listeners read the values
// in the main thread.

#include <CorvaneEvent>
#include <EventHelper>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <memory>

namespace
{
constexpr int eventCount = 200;

struct Received {
    int sequence;
    QString text;
    double ratio;
    QByteArray payload;
    bool inMainThread;
};

class Listener : public QObject
{
public:
    QVector<Received> received;

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != CorvaneEvent::asyncNotification) {
            return;
        }
        auto *notification = static_cast<CorvaneEvent *>(event);
        received.append({notification->getArgument(QStringLiteral("sequence"))->value<int>(),
            notification->getArgument(QStringLiteral("text"))->value<QString>(), notification->getArgument(QStringLiteral("ratio"))->value<double>(),
            notification->getArgument(QStringLiteral("payload"))->value<QByteArray>(), QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
};

QString textOf(int sequence)
{
    return QStringLiteral("reading %1").arg(sequence);
}

QByteArray payloadOf(int sequence)
{
    return QByteArray(64 + sequence % 7, char('a' + sequence % 26));
}
} // namespace

class CrossThreadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postedFromAWorkerThread()
    {
        Listener listeners[3];
        for (Listener &listener : listeners) {
            EventHelper::GetInstance()->RegisterListener(&listener, CorvaneEvent::asyncNotification);
        }
        // The registry is read in the thread that owns it; the worker gets
        // its own copy of the list.
        const QVector<QObject *> targets = EventHelper::GetInstance()->GetListeners(CorvaneEvent::asyncNotification);

        std::unique_ptr<QThread> worker(QThread::create([targets] {
            for (int i = 0; i < eventCount; ++i) {
                const CorvaneEvent event(CorvaneEvent::asyncNotification,
                    {CorvaneEventArg(QStringLiteral("sequence"), i), CorvaneEventArg(QStringLiteral("text"), textOf(i)),
                        CorvaneEventArg(QStringLiteral("ratio"), i / 4.0), CorvaneEventArg(QStringLiteral("payload"), payloadOf(i))});
                for (QObject *target : targets) {
                    QCoreApplication::postEvent(target, new CorvaneEvent(event));
                }
            }
        }));
        // The main thread delivers while the worker is still posting.
        worker->start();
        for (const Listener &listener : listeners) {
            QTRY_COMPARE_WITH_TIMEOUT(listener.received.size(), eventCount, 60000);
        }
        QVERIFY(worker->wait(60000));

        for (const Listener &listener : listeners) {
            for (int i = 0; i < eventCount; ++i) {
                const Received &got = listener.received.at(i);
                QCOMPARE(got.sequence, i);
                QCOMPARE(got.text, textOf(i));
                QCOMPARE(got.ratio, i / 4.0);
                QCOMPARE(got.payload, payloadOf(i));
                QVERIFY(got.inMainThread);
            }
        }
        EventHelper::Kill();
    }
};

QTEST_GUILESS_MAIN(CrossThreadTest)

#include "tst_crossthread.moc"
