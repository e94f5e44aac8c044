/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The QML module in a real engine, through Qt Quick Test: the test files
// are the tst_*.qml of this folder, and the probe is their C++ side.

#include "probe.h"

#include "../expected_catalogue.h"

#include <CorvaneEventCatalogue>

#include <EventHelper>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QThread>
#include <QtQuickTest>

// Gives the QML tests a C++ counterpart that sends events through EventHelper, listens as a
// QObject and reports what was sent or received in one comparable form. Senders build their event
// on the stack and hand it to Deliver. Once listen has registered the probe, customEvent stores
// arriving events through describe, which everyKindDescribed also applies to the arguments
// sendEveryKind sends, so a test can compare the two. Setup supplies the Qt 5 registration and
// ends the registry after the run.
QVariantMap Probe::catalogue() const
{
    QVariantMap entries;
    for (const ExpectedEntry &entry : expectedCatalogue()) {
        entries.insert(QString::fromLatin1(entry.identifier), int(entry.type));
    }
    return entries;
}

int Probe::catalogueSize() const
{
    return CORVANEEVENT_CATALOGUE_SIZE;
}

QList<CorvaneEventArg> Probe::everyKind()
{
    // The name "int" comes twice, with 42 and 43, so both the order and the duplicates must
    // survive the trip. The byte array is given its length of 3, or it would end at the embedded
    // zero and hold only "b".
    return {
        CorvaneEventArg(QStringLiteral("int"), 42),
        CorvaneEventArg(QStringLiteral("string"), QStringLiteral("Door \"open\" \u00e9")),
        CorvaneEventArg(QStringLiteral("empty string"), QString()),
        CorvaneEventArg(QStringLiteral("double"), 1.5),
        CorvaneEventArg(QStringLiteral("bool"), true),
        CorvaneEventArg(QStringLiteral("byte array"), QByteArray("b\0c", 3)),
        CorvaneEventArg(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariant::fromValue(Opaque{3})}),
        CorvaneEventArg(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 7}, {QStringLiteral("opaque"), QVariant::fromValue(Opaque{5})}}),
        CorvaneEventArg(QStringLiteral("user type"), QVariant::fromValue(Opaque{4})),
        CorvaneEventArg(QStringLiteral("invalid"), QVariant()),
        CorvaneEventArg(QString(), QStringLiteral("unnamed")),
        CorvaneEventArg(QStringLiteral("int"), 43),
    };
}

int Probe::sendEveryKind(int type) const
{
    CorvaneEvent event(QEvent::Type(type), everyKind());
    return EventHelper::GetInstance()->Deliver(&event);
}

void Probe::sendEach(int type, const QVariantList &values) const
{
    for (const QVariant &value : values) {
        CorvaneEvent event(QEvent::Type(type), {CorvaneEventArg(QStringLiteral("severity"), value), CorvaneEventArg(QStringLiteral("text"), value.toString())});
        EventHelper::GetInstance()->Deliver(&event);
    }
}

QVariantList Probe::everyKindDescribed() const
{
    // The type chosen here does not show in the result, as describe writes arguments only.
    return describe(CorvaneEvent(QEvent::User, everyKind()));
}

QVariantList Probe::describe(const CorvaneEvent &event)
{
    QVariantList arguments;
    for (const CorvaneEventArg &argument : event) {
        const QVariant data = argument.getData();
        // Lists are summed up by their size, as toString gives no text for them: the "list"
        // argument of everyKind becomes "3 elements". Strings and byte arrays keep their text even
        // where Qt could convert them to a list.
        const QString text = data.canConvert<QVariantList>() && data.userType() != QMetaType::QString && data.userType() != QMetaType::QByteArray
            ? QStringLiteral("%1 elements").arg(data.toList().size())
            : data.toString();
        // The inner list is wrapped in a QVariant so that it is added as one element; append given
        // a bare list would add its three members separately.
        arguments.append(QVariant(QVariantList{argument.getName(), QString::fromLatin1(data.typeName()), text}));
    }
    return arguments;
}

int Probe::sendObject(int type)
{
    // The QPointer turns null when something else deletes the object, so the next call makes a new
    // one; otherwise the same object is sent again.
    if (!m_object) {
        m_object = new QObject;
        m_object->setObjectName(QStringLiteral("carried"));
    }
    CorvaneEvent event(QEvent::Type(type), {CorvaneEventArg(QStringLiteral("obj"), QVariant::fromValue(m_object.data()))});
    return EventHelper::GetInstance()->Deliver(&event);
}

int Probe::sendPlainEvent(int type) const
{
    QEvent event{QEvent::Type(type)};
    return EventHelper::GetInstance()->Deliver(&event);
}

void Probe::listen(int type)
{
    EventHelper::GetInstance()->RegisterListener(this, QEvent::Type(type));
    m_types.append(type);
}

void Probe::stopListening()
{
    EventHelper::GetInstance()->UnregisterListener(this, QEvent::None);
    m_types.clear();
}

QVariantList Probe::received() const
{
    return m_received;
}

void Probe::clearReceived()
{
    m_received.clear();
}

void Probe::customEvent(QEvent *event)
{
    // A plain QEvent, as sendPlainEvent sends, fails the cast and leaves no record.
    if (const auto *corvaneEvent = dynamic_cast<CorvaneEvent *>(event)) {
        m_received.append(QVariantMap{{QStringLiteral("type"), int(event->type())}, {QStringLiteral("arguments"), describe(*corvaneEvent)}});
        // A QVariantMap is sorted by key, so its first member is the one with the lowest key, not
        // the one inserted first. An event without arguments, or whose first argument is no map,
        // clears the type.
        const QVariantMap first = corvaneEvent->begin() != corvaneEvent->end() ? corvaneEvent->begin()->getData().toMap() : QVariantMap();
        m_insideType = first.isEmpty() ? QString() : QString::fromLatin1(first.first().typeName());
    }
}

int Probe::listenerCount(int type) const
{
    return EventHelper::GetInstance()->GetListeners(QEvent::Type(type)).size();
}

bool Probe::isRegistered(QObject *listener, int type) const
{
    return EventHelper::GetInstance()->GetListeners(QEvent::Type(type)).contains(listener);
}

int Probe::sendFromThread(QObject *events, int type) const
{
    int answer = 0;
    QThread *thread = QThread::create([&] {
        // The direct connection runs sendEvent in the new thread; a queued one would run it in the
        // thread of events. The captured references stay valid because wait() returns before this
        // function does.
        QMetaObject::invokeMethod(events, "sendEvent", Qt::DirectConnection, Q_RETURN_ARG(int, answer), Q_ARG(QJSValue, QJSValue(type)),
                                  Q_ARG(QJSValue, QJSValue()));
    });
    thread->start();
    thread->wait();
    delete thread;
    return answer;
}

Probe::~Probe()
{
    delete m_object;
    stopListening();
}

// Qt 6 registers the probe from its declaration; Qt 5 here.
class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        qmlRegisterSingletonType<Probe>("CorvaneEvent.Test", 1, 0, "Probe", [](QQmlEngine *, QJSEngine *) -> QObject * {
            return new Probe;
        });
#endif
    }

public Q_SLOTS:
    void cleanupTestCase()
    {
        EventHelper::Kill();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)

#include "tst_qml.moc"
